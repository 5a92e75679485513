#include "app/StartupDataCheck.h"

#include "app/ResourceText.h"
#include "wince/DataFolderCheck.h"
#include "wince/DevicePath.h"
#include "wince/ObjectStoreConnection.h"
#include "wince/RegistryDatabase.h"
#include "wince/SoundFileMark.h"
#include "wince/SqliteFileCheck.h"

namespace {

using Kind = qel::FolderProblem::Kind;
using State = qel::SqliteFileVerdict::State;

constexpr UINT kIdsCaption = 183;            // "Quellorax - Erreur"
constexpr UINT kIdsFolderUnusable = 184;     // "... dossier de données « %s ».\n%s\nRien n'a été modifié..."
constexpr UINT kIdsNoHome = 185;
constexpr UINT kIdsNotAFolder = 186;
constexpr UINT kIdsCannotCreate = 187;
constexpr UINT kIdsForeignOwner = 188;
constexpr UINT kIdsOpenToOthers = 189;
constexpr UINT kIdsNotReadable = 190;        // "« %s » ne peut pas être lu."
constexpr UINT kIdsNotWritable = 191;        // "« %s » ne peut pas être modifié (accès refusé)."
constexpr UINT kIdsReadOnlyFileSystem = 192;
constexpr UINT kIdsDiskFull = 193;
constexpr UINT kIdsNotAFile = 194;           // "« %s » n'est pas un fichier."
constexpr UINT kIdsFileSystemError = 195;    // "... une erreur pour « %s »."
constexpr UINT kIdsDamaged = 196;            // "Le fichier « %s » est endommagé..."
constexpr UINT kIdsForeign = 197;            // "Le fichier « %s » appartient à un autre programme."
constexpr UINT kIdsUnknownFormat = 198;
constexpr UINT kIdsNamedNotAFolder = 205;    // "« %s » n'est pas un dossier."
constexpr UINT kIdsNamedForeignOwner = 206;  // "« %s » appartient à un autre utilisateur."
constexpr UINT kIdsNamedOpenToOthers = 207;  // "D'autres utilisateurs peuvent écrire dans « %s »..."
constexpr UINT kIdsWrongLayout = 199;        // "Le fichier « %s » n'a pas la structure attendue par Quellorax."
constexpr UINT kIdsEmptyWithLog = 212;       // "Le fichier « %s » est vide, mais son journal « %s » contient..."

// The files the program keeps in the data folder, with the journal files SQLite keeps beside
// them.
constexpr const char* kJournalSuffixes[] = {"", "-wal", "-shm"};

// Every page of a file is read, unless the file is the store and as it was when it was last known
// sound (its connection marks it so when it closes): on a store of many years that reading takes
// seconds at each start, and tells its progress (the registry's is short). Without a progress
// the store's pages are not read: nothing is answered then.
std::optional<qel::SqliteFileVerdict> Check(const std::filesystem::path& file, const qel::SqliteFileFormat& format,
                                            const qel::SqliteCheckProgress* progress) {
  const bool store = file.filename() == qel::ObjectStoreConnection::kFileName;
  if (store && qel::SoundFileMark::Holds(file)) {
    return qel::CheckSqliteFile(file, format, qel::SqliteFileCheck::kLayout);
  }
  if (store && progress == nullptr) {
    return std::nullopt;
  }
  const qel::SqliteFileVerdict verdict = qel::CheckSqliteFile(file, format, qel::SqliteFileCheck::kLayoutAndPages,
                                                              store ? *progress : qel::SqliteCheckProgress());
  if (store && verdict.state == qel::SqliteFileVerdict::State::kOwn) {
    qel::SoundFileMark::Make(file);
  }
  return verdict;
}

CString PathText(const std::filesystem::path& path) { return CString(qel::WidePathText(path).c_str()); }

CString Formatted(UINT id, const CString& argument) {
  CString text;
  text.Format(qel::LoadText(id), argument.GetString());
  return text;
}

// What the problem says about the folder itself, or about what it names inside the folder.
CString Reason(const std::filesystem::path& folder, const qel::FolderProblem& problem) {
  const std::filesystem::path relative = problem.path.lexically_relative(folder);
  const bool inside = !relative.empty() && relative != "." && *relative.begin() != "..";
  const CString name = inside ? PathText(relative) : PathText(folder);
  switch (problem.kind) {
    case Kind::kNotAFolder:
      return inside ? Formatted(kIdsNamedNotAFolder, name) : qel::LoadText(kIdsNotAFolder);
    case Kind::kCannotCreate:
      return qel::LoadText(kIdsCannotCreate);
    case Kind::kForeignOwner:
      return inside ? Formatted(kIdsNamedForeignOwner, name) : qel::LoadText(kIdsForeignOwner);
    case Kind::kOpenToOthers:
      return inside ? Formatted(kIdsNamedOpenToOthers, name) : qel::LoadText(kIdsOpenToOthers);
    case Kind::kNotReadable:
      return Formatted(kIdsNotReadable, name);
    case Kind::kNotWritable:
      return Formatted(kIdsNotWritable, name);
    case Kind::kReadOnlyFileSystem:
      return qel::LoadText(kIdsReadOnlyFileSystem);
    case Kind::kDiskFull:
      return qel::LoadText(kIdsDiskFull);
    case Kind::kNotAFile:
      return Formatted(kIdsNotAFile, name);
    default:
      return Formatted(kIdsFileSystemError, name);
  }
}

}  // namespace

CString StartupDataCheck::Caption() { return qel::LoadText(kIdsCaption); }

CString StartupDataCheck::InFolder(const std::filesystem::path& folder, const CString& reason) {
  CString text;
  text.Format(qel::LoadText(kIdsFolderUnusable), PathText(folder).GetString(), reason.GetString());
  return text;
}

CString StartupDataCheck::Describe(const std::filesystem::path& folder, const qel::FolderProblem& problem) {
  if (problem.kind == Kind::kNoHome) {
    return qel::LoadText(kIdsNoHome);
  }
  return InFolder(folder, Reason(folder, problem));
}

CString StartupDataCheck::Describe(const std::filesystem::path& folder, const char* fileName,
                                   const qel::SqliteFileVerdict& verdict) {
  const CString name = PathText(fileName);
  switch (verdict.state) {
    case State::kDamaged:
      return InFolder(folder, Formatted(kIdsDamaged, name));
    case State::kForeign:
      return InFolder(folder, Formatted(kIdsForeign, name));
    case State::kUnknownFormat:
      return InFolder(folder, Formatted(kIdsUnknownFormat, name));
    case State::kWrongLayout:
      return InFolder(folder, Formatted(kIdsWrongLayout, name));
    case State::kEmptyWithLog: {
      CString text;
      text.Format(qel::LoadText(kIdsEmptyWithLog), name.GetString(),
                  PathText(std::string(fileName) + "-wal").GetString());
      return InFolder(folder, text);
    }
    default:
      return InFolder(folder, Formatted(kIdsNotReadable, name));
  }
}

std::optional<CString> StartupDataCheck::Problem(const std::filesystem::path& folder,
                                                 const qel::SqliteCheckProgress& progress) {
  return Find(folder, &progress).problem;
}

StartupDataCheck::Answer StartupDataCheck::ProblemWithoutReadingThePages(const std::filesystem::path& folder) {
  return Find(folder, nullptr);
}

StartupDataCheck::Answer StartupDataCheck::Find(const std::filesystem::path& folder,
                                                const qel::SqliteCheckProgress* progress) {
  if (const qel::FolderProblem problem = qel::CheckDataFolder(folder)) {
    return {true, Describe(folder, problem)};
  }
  if (const qel::FolderProblem problem = qel::CheckLockFolder(folder / qel::kLockFolderName)) {
    return {true, Describe(folder, problem)};
  }
  struct DataFile {
    const char* name;
    qel::SqliteFileFormat format;
  };
  const DataFile files[] = {{qel::RegistryDatabase::kFileName, qel::RegistryDatabase::FileFormat()},
                            {qel::ObjectStoreConnection::kFileName, qel::ObjectStoreConnection::FileFormat()}};
  for (const DataFile& file : files) {
    for (const char* suffix : kJournalSuffixes) {
      if (const qel::FolderProblem problem = qel::CheckDataFile(folder / (std::string(file.name) + suffix))) {
        return {true, Describe(folder, problem)};
      }
    }
    const std::optional<qel::SqliteFileVerdict> verdict = Check(folder / file.name, file.format, progress);
    if (!verdict) {
      return {};
    }
    if (!verdict->Usable()) {
      // The box names the file in French; what exactly is wrong goes to the standard error.
      qel::ReportFileProblemOnce(folder / file.name, verdict->detail);
      return {true, Describe(folder, file.name, *verdict)};
    }
  }
  return {true, std::nullopt};
}
