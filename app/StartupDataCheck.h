#pragma once
// The check at start-up that the data folder can be used at all, made before anything of the
// program touches it: the folder itself (see qel::CheckDataFolder), then the registry and the
// object store files (qel::CheckSqliteFile). A folder or file that fails gives the French text
// of the box that says what failed, names the folder and the file, and says that nothing was
// changed; the program then ends. Failures of single commands later on are another matter.

#include <filesystem>
#include <optional>

#include "wince/SqliteFileCheck.h"

#include "framework/core/String.h"

namespace qel {
struct FolderProblem;
}  // namespace qel

class StartupDataCheck {
 public:
  StartupDataCheck() = delete;

  // The problem with the data folder, as the box tells it; nothing when the folder can be used.
  // A reading of every page of the store tells its progress.
  static std::optional<CString> Problem(const std::filesystem::path& folder,
                                        const qel::SqliteCheckProgress& progress = {});

  // Problem's answer when no page of the store needs reading (the store is as it was last found
  // sound), made without progress, so that it can be found on another thread while the windows
  // start; `decided` is false when the store would have to be read page by page.
  struct Answer {
    bool decided = false;
    std::optional<CString> problem;
  };
  static Answer ProblemWithoutReadingThePages(const std::filesystem::path& folder);

  // The caption of the box.
  static CString Caption();

 private:
  static CString Describe(const std::filesystem::path& folder, const qel::FolderProblem& problem);
  static CString Describe(const std::filesystem::path& folder, const char* fileName,
                          const qel::SqliteFileVerdict& verdict);
  static CString InFolder(const std::filesystem::path& folder, const CString& reason);
  // Problem's work; with a null progress the store's pages are not read (the answer is then
  // undecided when they would have to be).
  static Answer Find(const std::filesystem::path& folder, const qel::SqliteCheckProgress* progress);
};
