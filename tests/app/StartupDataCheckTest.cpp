// The start-up refuses a data folder it cannot use before anything touches it: a box that names
// the folder and the file, says what is wrong and that nothing was changed, and an exit code
// that is not zero. A usable folder, new or not, starts as before.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "WidgetTestSupport.h"
#include "app/QelDevApp.h"
#include "app/StartupDataCheck.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/TempDataFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(const CString& text) { return text.ToQString().toStdString(); }

void Outside(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

struct ProblemCase {
  const char* what;
  std::function<fs::path(const fs::path& device)> make;  // answers the folder to check
  const char* reason;                                     // the line between the folder and the end
};

TEST(StartupDataCheck, NamesTheFolderTheFileAndWhatIsWrong) {
  const std::vector<ProblemCase> cases = {
      {"a file in the folder's place",
       [](const fs::path& device) {
         std::ofstream(device / "Quellorax") << "notes";
         return device / "Quellorax";
       },
       "Un fichier porte déjà ce nom."},
      {"open to other users",
       [](const fs::path& device) {
         fs::permissions(device, fs::perms::owner_all | fs::perms::others_all);
         return device;
       },
       "D'autres utilisateurs peuvent écrire dans ce dossier ; retirez-leur ce droit (chmod go-w)."},
      {"a store of random bytes",
       [](const fs::path& device) {
         std::ofstream(device / "objectstore.sqlite3", std::ios::binary) << std::string(3000, '\x93');
         return device;
       },
       "Le fichier « objectstore.sqlite3 » est endommagé ou n'est pas une base de données."},
      {"another program's file as registry",
       [](const fs::path& device) {
         Outside(device / "registry.sqlite3", "CREATE TABLE songs(title)");
         return device;
       },
       "Le fichier « registry.sqlite3 » appartient à un autre programme."},
      {"a folder in the store's place",
       [](const fs::path& device) {
         fs::create_directory(device / "objectstore.sqlite3");
         return device;
       },
       "« objectstore.sqlite3 » n'est pas un fichier."},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder device;
    const fs::path folder = c.make(device.Path());
    const std::optional<CString> problem = StartupDataCheck::Problem(folder);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(Utf8(*problem), "Quellorax ne peut pas utiliser son dossier de données « " + folder.string() + " ».\n" +
                                  c.reason + "\nRien n'a été modifié. Quellorax va se fermer.");
  }
  qel::test::TempDataFolder usable;
  EXPECT_FALSE(StartupDataCheck::Problem(usable.Path()).has_value());
  EXPECT_FALSE(StartupDataCheck::Problem(usable.Path() / "new").has_value()) << "a new folder is made";
  EXPECT_TRUE(Utf8(*StartupDataCheck::Problem({})).starts_with("Aucun dossier personnel"));
}

TEST(StartupDataCheck, AnUnusableFolderEndsTheStartUpWithABoxAndAnExitCode) {
  qel::test::WidgetApplication();
  qel::test::TempDataFolder device;
  const fs::path store = device.Path() / "objectstore.sqlite3";
  std::ofstream(store, std::ios::binary) << std::string(3000, '\x93');
  qel::MessageBoxSeam boxes;

  CQelDevApp app;
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(app.GetSettings(), nullptr);
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].caption, u"Quellorax - Erreur");
  EXPECT_EQ(boxes.Calls()[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_NE(boxes.Calls()[0].text.find(u"objectstore.sqlite3"), std::u16string::npos);
  EXPECT_EQ(app.ExitInstance(), CQelDevApp::kExitDataFolderUnusable);

  EXPECT_FALSE(fs::exists(device.Path() / "registry.sqlite3")) << "the registry is not even made";
  std::ifstream in(store, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(3000, '\x93'));
}

}  // namespace
