#pragma once
// The child processes of the kill test and what the parent makes of them: a child of this test
// program started afresh with its role in its environment, waited for and killed where it
// stopped itself; the lines it wrote; the device's ids in the stored records, those the command
// made written as one mark; and the write positions a command is killed at, spread or, for a
// campaign, random.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/ChildWait.h"
#include "support/Patience.h"

extern char** environ;

namespace command_kill {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

inline constexpr char kRoleVariable[] = "QEL_KILL_ROLE";
inline constexpr char kCommandVariable[] = "QEL_KILL_COMMAND";
inline constexpr char kStopVariable[] = "QEL_KILL_STOP";
inline constexpr char kResultVariable[] = "QEL_KILL_RESULT";
inline constexpr char kCampaignVariable[] = "QEL_KILL_CAMPAIGN";
inline constexpr char kChildFilter[] = "--gtest_filter=CommandKillChild.Role";
inline constexpr int kSpreadPositions = 6;
// How long a child may take: longer than the waits inside it, so that a child that waits in
// vain ends with its own account of what it waited for.
inline constexpr int kChildPatienceMs = 3 * qel::test::kPatienceMs;

inline std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A child of this program: its role, command and stop position, on the data folder `device`,
// with its own runtime folder. Its output goes to `log`.
class Child {
 public:
  Child(const std::string& role, const std::string& command, int stop, const fs::path& device,
        const fs::path& result, const fs::path& log) {
    fs::create_directories(device / "data");
    fs::create_directories(device / "runtime");
    fs::permissions(device / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    const std::map<std::string, std::string> own = {
        {kRoleVariable, role},
        {kCommandVariable, command},
        {kStopVariable, std::to_string(stop)},
        {kResultVariable, result.string()},
        {"QUELLORAX_HOME", (device / "data").string()},
        {"XDG_RUNTIME_DIR", (device / "runtime").string()},
    };
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string text = *variable;
      if (own.count(text.substr(0, text.find('='))) == 0) {
        variables.push_back(text);
      }
    }
    for (const auto& [name, value] : own) {
      variables.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) {
      envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filter = kChildFilter;
    char* argv[] = {program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
      m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }

  enum class End { kEnded, kStopped, kHung };

  // Waits until the child ends or stops itself; a stopped child, and one that does neither
  // within timeoutMs, is killed.
  End EndOrKill(int timeoutMs) {
    int status = 0;
    const pid_t waited = m_pid < 0 ? -1 : qel::test::WaitForChild(m_pid, &status, WUNTRACED, timeoutMs);
    if (waited < 0) {
      return End::kEnded;
    }
    if (waited == 0 || WIFSTOPPED(status)) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, &status, 0);
      return waited == 0 ? End::kHung : End::kStopped;
    }
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return End::kEnded;
  }
  int ExitCode() const { return m_exitCode; }

 private:
  pid_t m_pid = -1;
  int m_exitCode = -1;
};

// What a child wrote: its lines by their first word.
struct Result {
  std::multimap<std::string, std::string> values;

  static Result Read(const fs::path& file) {
    Result result;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      const auto space = line.find(' ');
      result.values.emplace(line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1));
    }
    return result;
  }
  std::string One(const std::string& key) const {
    const auto found = values.find(key);
    return found != values.end() ? found->second : "<none>";
  }
  Lines All(const std::string& key) const {
    Lines lines;
    for (auto [it, end] = values.equal_range(key); it != end; ++it) {
      lines.push_back(it->second);
    }
    return lines;
  }
};

// The ids in the records, as the device makes them.
inline const std::regex& DeviceId() {
  static const std::regex id("CE(-[0-9a-f]+){4}");
  return id;
}

inline std::set<std::string> IdsIn(const Lines& records) {
  std::set<std::string> ids;
  for (const std::string& record : records) {
    for (std::sregex_iterator it(record.begin(), record.end(), DeviceId()), end; it != end; ++it) {
      ids.insert(it->str());
    }
  }
  return ids;
}

// The records with every id that is not among `known` written as one mark, in a fixed order.
inline Lines WithNewIdsMarked(const Lines& records, const std::set<std::string>& known) {
  Lines marked;
  for (const std::string& record : records) {
    std::string text;
    std::size_t from = 0;
    for (std::sregex_iterator it(record.begin(), record.end(), DeviceId()), end; it != end; ++it) {
      text += record.substr(from, it->position() - from) + (known.count(it->str()) != 0 ? it->str() : "<new id>");
      from = it->position() + it->length();
    }
    marked.push_back(text + record.substr(from));
  }
  std::sort(marked.begin(), marked.end());
  return marked;
}

// Positions 1..writes: the first, the last and evenly between; with a campaign, random ones.
inline std::vector<int> Positions(int writes, std::mt19937* random, int count) {
  std::vector<int> positions;
  if (random != nullptr) {
    std::uniform_int_distribution<int> any(1, writes);
    for (int kill = 0; kill < count; ++kill) {
      positions.push_back(any(*random));
    }
    return positions;
  }
  const int spread = std::min(writes, kSpreadPositions);
  for (int index = 0; index < spread; ++index) {
    const int position = spread == 1 ? 1 : 1 + (index * (writes - 1) + (spread - 1) / 2) / (spread - 1);
    if (positions.empty() || positions.back() != position) {
      positions.push_back(position);
    }
  }
  return positions;
}

}  // namespace command_kill
