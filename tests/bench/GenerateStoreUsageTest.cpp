// The store generator of the benchmarks, run as a separate process: arguments it cannot take
// get its usage and write nothing (a mistaken run would otherwise fill a folder with a million
// activities); the arguments it takes write a store.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/Patience.h"
#include "support/TempDataFolder.h"

namespace {

namespace fs = std::filesystem;

// Every usage message must contain this text, on standard output for a help request and on
// standard error for a refused argument.
constexpr char kUsage[] = "usage: ";
// The marker stands for the data folder in the argument lists below.
constexpr char kFolder[] = "<folder>";

// exitCode stays -1 when the process did not exit normally; ended is false when it outlasted
// kPatienceMs and was killed.
struct Outcome {
  int exitCode = -1;
  bool ended = false;
  QByteArray out;
  QByteArray err;
};

// Every file and folder below the folder, as paths relative to it.
std::set<std::string> Contents(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(fs::relative(entry.path(), folder).string());
  }
  return names;
}

class GenerateStoreUsageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QCoreApplication keeps references to argc and argv, so they are statics that outlive the
    // application made here.
    static int argc = 1;
    static char name[] = "test_bench";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  static void TearDownTestSuite() { app_.reset(); }

  // Both folders as a case finds them: the working folder empty, the data folder missing.
  void StartAfresh() const {
    // Both folders are removed first so that what an earlier case wrote cannot carry over; only
    // the working folder is made again.
    fs::remove_all(WorkingFolder());
    fs::remove_all(DataFolder());
    fs::create_directories(WorkingFolder());
  }

  // The generator's working folder: a relative data folder (or an option taken for one) lands
  // there.
  fs::path WorkingFolder() const { return device_.Path() / "work"; }
  // The data folder lies beside the working folder, not inside it, so anything that lands in the
  // working folder shows up as a path taken relative to it.
  fs::path DataFolder() const { return device_.Path() / "store"; }

  // Runs the generator with the arguments, the marker replaced by the data folder.
  Outcome Generate(const std::vector<std::string>& arguments) const {
    QStringList list;
    for (const std::string& argument : arguments) {
      list << QString::fromStdString(argument == kFolder ? DataFolder().string() : argument);
    }
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(WorkingFolder().string()));
    // The generator's path comes from the build as QEL_GENERATE_STORE, and it runs with the
    // working folder as its current directory.
    process.start(QStringLiteral(QEL_GENERATE_STORE), list);
    Outcome run;
    run.ended = process.waitForFinished(qel::test::kPatienceMs);
    if (!run.ended) {
      // A run that outlasts the patience is killed and waited for, so no generator outlives the
      // case; its output is still read below.
      process.kill();
      process.waitForFinished();
    }
    // A crash or kill gives -1, which matches none of the expected codes 0 and 2.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
  }

  static std::unique_ptr<QCoreApplication> app_;
  qel::test::TempDataFolder device_;
};

std::unique_ptr<QCoreApplication> GenerateStoreUsageTest::app_;

// What stands at the data folder's path before the run.
enum class Before { kNothing, kFolderWithAFile, kFile };

struct RefusedCase {
  const char* what;
  std::vector<std::string> arguments;
  Before before;
  // 0 for a help request, 2 for arguments that are refused.
  int exitCode;
  bool usageOnStandardOutput;  // else on standard error
};

TEST_F(GenerateStoreUsageTest, ArgumentsItCannotTakeGetTheUsageAndWriteNothing) {
  const RefusedCase cases[] = {
      {"--help", {"--help"}, Before::kNothing, 0, true},
      {"-h", {"-h"}, Before::kNothing, 0, true},
      {"--help after a folder", {kFolder, "--help"}, Before::kNothing, 0, true},
      {"no arguments", {}, Before::kNothing, 2, false},
      {"an unknown option alone", {"--verbose"}, Before::kNothing, 2, false},
      {"an unknown option after the folder", {kFolder, "--quick"}, Before::kNothing, 2, false},
      {"an unknown short option", {kFolder, "-x"}, Before::kNothing, 2, false},
      {"activities not a number", {kFolder, "many"}, Before::kNothing, 2, false},
      {"activities part a number", {kFolder, "12abc"}, Before::kNothing, 2, false},
      {"activities negative", {kFolder, "-5"}, Before::kNothing, 2, false},
      {"reference items not a number", {kFolder, "100", "lots"}, Before::kNothing, 2, false},
      {"an option's count not a number", {kFolder, "100", "--projects", "x"}, Before::kNothing, 2, false},
      {"an option without its count", {kFolder, "100", "--favourites"}, Before::kNothing, 2, false},
      {"one argument too many", {kFolder, "100", "100", "100"}, Before::kNothing, 2, false},
      {"a folder that holds a file", {kFolder, "100", "100"}, Before::kFolderWithAFile, 2, false},
      {"a file in place of the folder", {kFolder, "100", "100"}, Before::kFile, 2, false},
  };
  for (const RefusedCase& refused : cases) {
    SCOPED_TRACE(refused.what);
    StartAfresh();
    if (refused.before == Before::kFolderWithAFile) {
      fs::create_directories(DataFolder());
      std::ofstream(DataFolder() / "notes.txt") << "keep me";
    } else if (refused.before == Before::kFile) {
      std::ofstream(DataFolder()) << "keep me";
    }
    // A snapshot is only needed when the folder holds a file, since the other cases expect no data
    // folder at all or a single file.
    const std::set<std::string> before =
        refused.before == Before::kFolderWithAFile ? Contents(DataFolder()) : std::set<std::string>{};

    const Outcome run = Generate(refused.arguments);

    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, refused.exitCode);
    const QByteArray& usage = refused.usageOnStandardOutput ? run.out : run.err;
    EXPECT_TRUE(usage.contains(kUsage)) << usage.toStdString();
    EXPECT_TRUE(usage.contains("--add-to-folder")) << usage.toStdString();
    // A relative folder, or an option taken for one, would have written into the working folder,
    // so it must stay empty.
    EXPECT_TRUE(Contents(WorkingFolder()).empty());
    if (refused.before == Before::kFolderWithAFile) {
      EXPECT_EQ(Contents(DataFolder()), before);
    } else if (refused.before == Before::kFile) {
      EXPECT_TRUE(fs::is_regular_file(DataFolder()));
      // "keep me" is 7 bytes: the planted file is neither overwritten nor cut short.
      EXPECT_EQ(fs::file_size(DataFolder()), 7u);
    } else {
      EXPECT_FALSE(fs::exists(DataFolder()));
    }
  }
}

struct AcceptedCase {
  const char* what;
  std::vector<std::string> arguments;
  bool folderHoldsAFile;
};

TEST_F(GenerateStoreUsageTest, ArgumentsItTakesWriteAStore) {
  const AcceptedCase cases[] = {
      {"a new folder", {kFolder, "40", "60"}, false},
      {"an empty folder", {kFolder, "40", "60", "--projects", "10", "--depth", "3"}, false},
      {"a folder with a file, asked to add to it", {"--add-to-folder", kFolder, "40", "60"}, true},
  };
  for (const AcceptedCase& accepted : cases) {
    SCOPED_TRACE(accepted.what);
    StartAfresh();
    // The data folder exists and is empty before each run; only the last case adds a file of the
    // user's.
    fs::create_directories(DataFolder());
    if (accepted.folderHoldsAFile) {
      std::ofstream(DataFolder() / "notes.txt") << "keep me";
    }

    const Outcome run = Generate(accepted.arguments);

    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(fs::exists(DataFolder() / "objectstore.sqlite3"));
    // The user's file is still there only where one was planted, so the generator removes nothing
    // it did not write.
    EXPECT_EQ(fs::exists(DataFolder() / "notes.txt"), accepted.folderHoldsAFile);
    // The first number in the arguments, 40, is the count of activities the run reports.
    EXPECT_TRUE(run.out.contains("40 activities")) << run.out.toStdString();
  }
}

TEST_F(GenerateStoreUsageTest, AFolderThatHoldsAStoreIsRefusedEvenWhenAskedToAddToIt) {
  StartAfresh();
  ASSERT_EQ(Generate({kFolder, "40", "60"}).exitCode, 0);
  // The time and size of the first store show below whether the refused run touched it.
  const auto written = fs::last_write_time(DataFolder() / "objectstore.sqlite3");
  const auto size = fs::file_size(DataFolder() / "objectstore.sqlite3");

  const Outcome run = Generate({"--add-to-folder", kFolder, "40", "60"});

  ASSERT_TRUE(run.ended);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(run.err.contains("already holds a store")) << run.err.toStdString();
  // The store left by the first run must keep its time and size: the refusal comes before any
  // write.
  EXPECT_EQ(fs::last_write_time(DataFolder() / "objectstore.sqlite3"), written);
  EXPECT_EQ(fs::file_size(DataFolder() / "objectstore.sqlite3"), size);
}

}  // namespace
