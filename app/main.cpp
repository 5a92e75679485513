// Quellorax: the program. The application object is made before the framework's entry point
// runs, as the device's run time did with its static objects.
#include "app/QelDevApp.h"

namespace {

CQelDevApp theApp;

}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
