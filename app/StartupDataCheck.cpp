#include "app/StartupDataCheck.h"

#include "wince/DataFolderCheck.h"
#include "wince/DevicePath.h"
#include "wince/ObjectStoreConnection.h"
#include "wince/RegistryDatabase.h"
#include "wince/Resources.h"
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
constexpr UINT kIdsWrongLayout = 199;        // "Le fichier « %s » n'a pas la structure attendue... (%s)."

// The files the program keeps in the data folder, with the journal files SQLite keeps beside
// them.
constexpr const char* kJournalSuffixes[] = {"", "-wal", "-shm"};

CString Text(UINT id) { return CString(qel::LoadStringResource(id).c_str()); }

CString PathText(const std::filesystem::path& path) { return CString(qel::WidePathText(path).c_str()); }

CString Formatted(UINT id, const CString& argument) {
  CString text;
  text.Format(Text(id), argument.GetString());
  return text;
}

// What the problem says about the folder itself, or about the file it names.
CString Reason(const std::filesystem::path& folder, const qel::FolderProblem& problem) {
  const CString name = problem.path == folder ? PathText(folder) : PathText(problem.path.filename());
  switch (problem.kind) {
    case Kind::kNotAFolder:
      return Text(kIdsNotAFolder);
    case Kind::kCannotCreate:
      return Text(kIdsCannotCreate);
    case Kind::kForeignOwner:
      return Text(kIdsForeignOwner);
    case Kind::kOpenToOthers:
      return Text(kIdsOpenToOthers);
    case Kind::kNotReadable:
      return Formatted(kIdsNotReadable, name);
    case Kind::kNotWritable:
      return Formatted(kIdsNotWritable, name);
    case Kind::kReadOnlyFileSystem:
      return Text(kIdsReadOnlyFileSystem);
    case Kind::kDiskFull:
      return Text(kIdsDiskFull);
    case Kind::kNotAFile:
      return Formatted(kIdsNotAFile, name);
    default:
      return Formatted(kIdsFileSystemError, name);
  }
}

}  // namespace

CString StartupDataCheck::Caption() { return Text(kIdsCaption); }

CString StartupDataCheck::InFolder(const std::filesystem::path& folder, const CString& reason) {
  CString text;
  text.Format(Text(kIdsFolderUnusable), PathText(folder).GetString(), reason.GetString());
  return text;
}

CString StartupDataCheck::Describe(const std::filesystem::path& folder, const qel::FolderProblem& problem) {
  if (problem.kind == Kind::kNoHome) {
    return Text(kIdsNoHome);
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
    case State::kWrongLayout: {
      CString reason;
      reason.Format(Text(kIdsWrongLayout), name.GetString(), CString(verdict.detail.c_str()).GetString());
      return InFolder(folder, reason);
    }
    default:
      return InFolder(folder, Formatted(kIdsNotReadable, name));
  }
}

std::optional<CString> StartupDataCheck::Problem(const std::filesystem::path& folder) {
  if (const qel::FolderProblem problem = qel::CheckDataFolder(folder)) {
    return Describe(folder, problem);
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
        return Describe(folder, problem);
      }
    }
    const qel::SqliteFileVerdict verdict = qel::CheckSqliteFile(folder / file.name, file.format);
    if (!verdict.Usable()) {
      return Describe(folder, file.name, verdict);
    }
  }
  return std::nullopt;
}
