#include <cstdio>

#include "wince/DataFolder.h"

int main() {
  std::printf("Quellorax: data folder %s\n", qel::DataFolder().c_str());
  return 0;
}
