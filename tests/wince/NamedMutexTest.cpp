#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/Patience.h"
#include "support/TempDataFolder.h"
#include "wince/Synchronization.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr DWORD kShortWait = 200;  // milliseconds
constexpr DWORD kAmpleWait = qel::test::kPatienceMs;  // for what comes, however busy the machine

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  void Close() {
    if (handle_) {
      CloseHandle(handle_);
      handle_ = nullptr;
    }
  }

 private:
  HANDLE handle_;
};

struct Created {
  HANDLE handle;
  DWORD error;
};

Created Create(const char16_t* name, BOOL initialOwner = FALSE) {
  SetLastError(ERROR_INVALID_DATA);  // CreateMutexW must overwrite it
  HANDLE handle = CreateMutexW(nullptr, initialOwner, name);
  return {handle, GetLastError()};
}

// The last error of CreateMutexW for the name; the handle is closed again.
DWORD ErrorOfOpening(const char16_t* name) {
  Created created = Create(name);
  Handle(created.handle).Close();
  return created.error;
}

// A take by another thread of this process; what it takes it gives back before it ends.
DWORD TryInOtherThread(HANDLE mutex, DWORD milliseconds) {
  DWORD result = WAIT_FAILED;
  std::thread([&] {
    result = WaitForSingleObject(mutex, milliseconds);
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
      ReleaseMutex(mutex);
    }
  }).join();
  return result;
}

// A child made by fork(). It ends with _exit(body(...)), so it never runs the test framework's
// teardown. Ready() tells the parent it got somewhere; AwaitGo() waits for the parent's Go().
class ChildProcess {
 public:
  struct Channel {
    int toParent;
    int fromParent;
    void Ready() const {
      char byte = 'r';
      (void)!write(toParent, &byte, 1);
    }
    void AwaitGo() const {
      char byte;
      (void)!read(fromParent, &byte, 1);
    }
  };

  explicit ChildProcess(const std::function<int(const Channel&)>& body) {
    int up[2];
    int down[2];
    if (pipe(up) != 0 || pipe(down) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(up[0]);
      close(down[1]);
      int status = 98;
      try {
        status = body(Channel{up[1], down[0]});
      } catch (...) {
        status = 99;
      }
      _exit(status);
    }
    close(up[1]);
    close(down[0]);
    fromChild_ = up[0];
    toChild_ = down[1];
  }

  ~ChildProcess() {
    Kill();
    close(fromChild_);
    close(toChild_);
  }

  bool WaitUntilReady() const {
    pollfd ready{fromChild_, POLLIN, 0};
    char byte;
    return poll(&ready, 1, static_cast<int>(kAmpleWait)) == 1 && read(fromChild_, &byte, 1) == 1;
  }

  void Go() const {
    char byte = 'g';
    (void)!write(toChild_, &byte, 1);
  }

  // The exit status, or 128 + the signal that ended it.
  int Join() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) {
      return -1;
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void Kill() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Join();
    }
  }

 private:
  pid_t pid_ = -1;
  int fromChild_ = -1;
  int toChild_ = -1;
};

// In a child: takes the named mutex, tells the parent, waits for its go, then releases it or
// ends holding it. 0 when all went as planned.
int HoldUntilGo(const ChildProcess::Channel& channel, const char16_t* name, bool release) {
  HANDLE theirs = CreateMutexW(nullptr, FALSE, name);
  if (WaitForSingleObject(theirs, kAmpleWait) != WAIT_OBJECT_0) {
    return 2;
  }
  channel.Ready();
  channel.AwaitGo();
  if (release && !(ReleaseMutex(theirs) && CloseHandle(theirs))) {
    return 3;
  }
  return 0;
}

// In a child: 0 when opening the name finds it already open elsewhere, 1 when it creates it.
int OpensExisting(const char16_t* name) {
  return ErrorOfOpening(name) == ERROR_ALREADY_EXISTS ? 0 : 1;
}

class NamedMutexTest : public testing::Test {
 protected:
  qel::test::TempDataFolder device_;
};

TEST_F(NamedMutexTest, HolderTakesAgainThroughAnyHandleOfTheName) {
  Handle first(Create(u"QelDevJobs").handle);
  Created second = Create(u"QelDevJobs");
  Handle secondHandle(second.handle);
  EXPECT_EQ(second.error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  ASSERT_EQ(WaitForSingleObject(first.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(second.handle, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(first.get(), 0), WAIT_OBJECT_0);

  // Three takes, three releases, through either handle; the mutex stays held until the last.
  for (HANDLE releasing : {second.handle, second.handle}) {
    EXPECT_TRUE(ReleaseMutex(releasing));
    EXPECT_EQ(TryInOtherThread(first.get(), 0), WAIT_TIMEOUT);
  }
  EXPECT_TRUE(ReleaseMutex(first.get()));
  EXPECT_FALSE(ReleaseMutex(first.get()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_EQ(TryInOtherThread(second.handle, 0), WAIT_OBJECT_0);
}

TEST_F(NamedMutexTest, OtherThreadWaitsUntilTimeoutOrRelease) {
  Handle mutex(Create(u"QelDevDoc").handle);
  ASSERT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);

  const auto start = Clock::now();
  EXPECT_EQ(TryInOtherThread(mutex.get(), kShortWait), WAIT_TIMEOUT);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(kShortWait));
  EXPECT_LT(waited, 2s);

  // A waiting thread gets the mutex as soon as the holder releases it.
  DWORD result = WAIT_FAILED;
  std::thread waiter([&] {
    result = WaitForSingleObject(mutex.get(), kAmpleWait);
    ReleaseMutex(mutex.get());
  });
  std::this_thread::sleep_for(50ms);
  const auto released = Clock::now();
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  waiter.join();
  EXPECT_EQ(result, WAIT_OBJECT_0);
  EXPECT_LT(Clock::now() - released, 2s);
}

TEST_F(NamedMutexTest, RefusesReleaseByThreadsThatDoNotHoldIt) {
  Handle mutex(Create(u"QelDevTypes").handle);
  EXPECT_FALSE(ReleaseMutex(mutex.get())) << "never taken";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

  ASSERT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
  BOOL releasedByOther = TRUE;
  DWORD errorOfOther = 0;
  std::thread([&] {
    // A timed-out wait grants nothing, so the release after it fails as well.
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_TIMEOUT);
    releasedByOther = ReleaseMutex(mutex.get());
    errorOfOther = GetLastError();
  }).join();
  EXPECT_FALSE(releasedByOther);
  EXPECT_EQ(errorOfOther, static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_EQ(TryInOtherThread(mutex.get(), 0), WAIT_TIMEOUT) << "still held";
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

TEST_F(NamedMutexTest, RefusesHandlesThatAreNoMutex) {
  HANDLE closed = Create(u"QelDevDoc").handle;
  ASSERT_TRUE(CloseHandle(closed));
  for (HANDLE handle : {static_cast<HANDLE>(nullptr), closed, INVALID_HANDLE_VALUE}) {
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReleaseMutex(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
}

TEST_F(NamedMutexTest, KnowsWhichNamesAlreadyExistInThisProcess) {
  const std::u16string longName(300, u'x');
  const std::u16string otherLongName = longName.substr(1) + u'y';
  struct Case {
    const char* what;
    const char16_t* first;
    const char16_t* second;
    bool exists;
  };
  const std::vector<Case> cases = {
      {"same name", u"QelDevDoc", u"QelDevDoc", true},
      {"names differ in case", u"QelDevDoc", u"qeldevdoc", false},
      {"slash and backslash", u"a/b", u"a\\b", false},
      {"slash and its escape", u"a/b", u"a%2Fb", false},
      {"wide character and its escape", u"é", u"%u00E9", false},
      {"two unnamed", nullptr, nullptr, false},
      {"empty names are unnamed", u"", u"", false},
      {"same long name", longName.c_str(), longName.c_str(), true},
      {"long names differing at the end", longName.c_str(), otherLongName.c_str(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Created first = Create(c.first);
    Handle firstHandle(first.handle);
    ASSERT_NE(first.handle, nullptr);
    EXPECT_EQ(first.error, static_cast<DWORD>(ERROR_SUCCESS));
    Created second = Create(c.second);
    Handle secondHandle(second.handle);
    ASSERT_NE(second.handle, nullptr);
    EXPECT_EQ(second.error, static_cast<DWORD>(c.exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS));
    // Two mutexes are one exactly when the name exists: one's holder blocks the other's takers.
    ASSERT_EQ(WaitForSingleObject(first.handle, 0), WAIT_OBJECT_0);
    EXPECT_EQ(TryInOtherThread(second.handle, 0), c.exists ? WAIT_TIMEOUT : WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(first.handle));
  }
  // Once the last handle is closed the name is gone.
  EXPECT_EQ(ErrorOfOpening(u"QelDevDoc"), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(NamedMutexTest, InitialOwnerTakesOnlyWhenCreating) {
  Created created = Create(u"QelDevDoc", TRUE);
  Handle createdHandle(created.handle);
  EXPECT_EQ(TryInOtherThread(created.handle, 0), WAIT_TIMEOUT);

  Created opened = Create(u"QelDevDoc", TRUE);
  Handle openedHandle(opened.handle);
  EXPECT_EQ(opened.error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(ReleaseMutex(opened.handle));
  EXPECT_FALSE(ReleaseMutex(opened.handle)) << "only the creating call took it";
  EXPECT_EQ(TryInOtherThread(created.handle, 0), WAIT_OBJECT_0);
}

TEST_F(NamedMutexTest, ClosingAHeldHandleReleasesItsTakesAsAbandoned) {
  Handle kept(Create(u"QelDevJobs").handle);
  Handle closed(Create(u"QelDevJobs").handle);
  ASSERT_EQ(WaitForSingleObject(kept.get(), 0), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForSingleObject(closed.get(), 0), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForSingleObject(closed.get(), 0), WAIT_OBJECT_0);

  closed.Close();
  EXPECT_EQ(TryInOtherThread(kept.get(), 0), WAIT_TIMEOUT) << "the take through the kept handle";
  EXPECT_TRUE(ReleaseMutex(kept.get()));
  EXPECT_EQ(TryInOtherThread(kept.get(), 0), WAIT_OBJECT_0);

  ASSERT_EQ(WaitForSingleObject(kept.get(), 0), WAIT_OBJECT_0);
  Handle other(Create(u"QelDevJobs").handle);
  kept.Close();
  EXPECT_EQ(TryInOtherThread(other.get(), 0), WAIT_ABANDONED);
  EXPECT_EQ(TryInOtherThread(other.get(), 0), WAIT_OBJECT_0);
}

TEST_F(NamedMutexTest, KnowsWhichNamesAlreadyExistInOtherProcesses) {
  // The single-instance mutex is named after the program's path.
  const char16_t* const names[] = {u"QelDevDoc", u"/opt/Quellorax/bin/QelDev.exe",
                                   u"\\Program Files\\Quellorax\\QelDev.exe", u"../../escape"};
  for (const char16_t* name : names) {
    SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
    {
      ChildProcess child([&](const ChildProcess::Channel&) { return OpensExisting(name); });
      EXPECT_EQ(child.Join(), 1) << "nobody has it open yet";
    }
    Handle mine(Create(name).handle);
    {
      ChildProcess child([&](const ChildProcess::Channel&) { return OpensExisting(name); });
      EXPECT_EQ(child.Join(), 0);
    }
    mine.Close();

    // A child that keeps the name open, then is killed.
    ChildProcess holder([&](const ChildProcess::Channel& channel) {
      Handle theirs(Create(name).handle);
      channel.Ready();
      channel.AwaitGo();
      return 0;
    });
    ASSERT_TRUE(holder.WaitUntilReady());
    EXPECT_EQ(ErrorOfOpening(name), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    holder.Kill();
    EXPECT_EQ(ErrorOfOpening(name), static_cast<DWORD>(ERROR_SUCCESS));
  }
  // Every name stays a plain file of the locks folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(device_.Path())) {
    EXPECT_TRUE(entry.is_regular_file() || entry.path() == device_.Path() / "locks")
        << entry.path();
  }
}

TEST_F(NamedMutexTest, FailsCleanlyWhereNoLockFileCanBeMade) {
  const std::filesystem::path notAFolder = device_.Path() / "file";
  std::ofstream(notAFolder) << "x";
  setenv("QUELLORAX_HOME", notAFolder.c_str(), 1);  // the fixture restores it
  Created created = Create(u"QelDevDoc");
  EXPECT_EQ(created.handle, nullptr);
  EXPECT_EQ(created.error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// Another user who may write in the lock folder plants a link, or a file of theirs, in a lock
// file's place: the name cannot be opened, and the file the link points at keeps its bytes.
TEST_F(NamedMutexTest, ALockFileThatIsALinkOrAnotherUsersFileIsNeverUsed) {
  const std::filesystem::path locks = device_.Path() / "locks";
  const std::filesystem::path precious = device_.Path() / "precious.txt";
  struct Case {
    const char* what;
    const char* file;
    std::function<void(const std::filesystem::path&)> plant;
    bool needsSuperuser;
  };
  const std::vector<Case> cases = {
      {"a link as the mutex's lock file", "QelDevDoc.lock",
       [&](const std::filesystem::path& file) { std::filesystem::create_symlink(precious, file); }, false},
      {"a link as the name's open marker", "QelDevDoc.open",
       [&](const std::filesystem::path& file) { std::filesystem::create_symlink(precious, file); }, false},
      {"a link as the folder's creation guard", "create.guard",
       [&](const std::filesystem::path& file) { std::filesystem::create_symlink(precious, file); }, false},
      {"another user's lock file", "QelDevDoc.lock",
       [](const std::filesystem::path& file) {
         std::ofstream(file) << "theirs";
         ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsSuperuser && geteuid() != 0) {
      continue;
    }
    std::filesystem::remove_all(locks);
    std::filesystem::create_directory(locks);
    std::ofstream(precious, std::ios::trunc) << "my notes";
    c.plant(locks / c.file);

    Created created = Create(u"QelDevDoc");
    EXPECT_EQ(created.handle, nullptr);
    EXPECT_EQ(created.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    Handle(created.handle).Close();
    std::ifstream in(precious, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "my notes");
  }
}

enum class HolderEnds { Releasing, ExitingWhileHolding, Killed };

void PrintTo(HolderEnds ends, std::ostream* out) {
  *out << (ends == HolderEnds::Releasing             ? "Releasing"
           : ends == HolderEnds::ExitingWhileHolding ? "ExitingWhileHolding"
                                                     : "Killed");
}

class NamedMutexHolderTest : public NamedMutexTest,
                             public testing::WithParamInterface<HolderEnds> {};

TEST_P(NamedMutexHolderTest, OtherProcessTimesOutThenTakesItWhenTheHolderEnds) {
  const HolderEnds ends = GetParam();
  // Opened before the fork: the child must still hold the name as a process of its own.
  Handle mutex(Create(u"QelDevFavJobs").handle);
  ChildProcess holder([&](const ChildProcess::Channel& channel) {
    return HoldUntilGo(channel, u"QelDevFavJobs", ends == HolderEnds::Releasing);
  });
  ASSERT_TRUE(holder.WaitUntilReady());

  const auto start = Clock::now();
  EXPECT_EQ(WaitForSingleObject(mutex.get(), kShortWait), WAIT_TIMEOUT);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(kShortWait));
  EXPECT_LT(waited, 2s);
  EXPECT_FALSE(ReleaseMutex(mutex.get()));

  if (ends == HolderEnds::Killed) {
    holder.Kill();
  } else {
    holder.Go();
    EXPECT_EQ(holder.Join(), 0);
  }
  EXPECT_EQ(WaitForSingleObject(mutex.get(), kAmpleWait),
            ends == HolderEnds::Releasing ? WAIT_OBJECT_0 : WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0) << "released cleanly this time";
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

// A lock file whose mutex a process of an earlier boot of the machine held (its state kept on
// disk) holds nobody now: the mutex is made anew, and the holder that never released is told.
TEST_F(NamedMutexTest, AMutexLeftHeldByAnEarlierBootIsFree) {
  std::string boot;
  std::getline(std::ifstream("/proc/sys/kernel/random/boot_id"), boot);
  if (boot.empty()) {
    GTEST_SKIP() << "the system does not tell its boot";
  }
  const std::filesystem::path file = device_.Path() / "locks" / "QelDevJobs.lock";
  std::string held;
  {
    ChildProcess holder(
        [&](const ChildProcess::Channel& channel) { return HoldUntilGo(channel, u"QelDevJobs", true); });
    ASSERT_TRUE(holder.WaitUntilReady());
    std::ifstream in(file, std::ios::binary);
    held.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    holder.Go();
    ASSERT_EQ(holder.Join(), 0);
  }
  // The file as the holder left it when the machine went down, written in an earlier boot.
  const size_t bootAt = held.find(boot);
  ASSERT_NE(bootAt, std::string::npos);
  held.replace(bootAt, boot.size(), std::string(boot.size(), '0'));
  std::ofstream(file, std::ios::binary | std::ios::trunc) << held;

  Handle mutex(Create(u"QelDevJobs").handle);
  EXPECT_EQ(WaitForSingleObject(mutex.get(), kShortWait), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  EXPECT_EQ(TryInOtherThread(mutex.get(), 0), WAIT_OBJECT_0);
}

INSTANTIATE_TEST_SUITE_P(HolderEnds, NamedMutexHolderTest,
                         testing::Values(HolderEnds::Releasing, HolderEnds::ExitingWhileHolding,
                                         HolderEnds::Killed),
                         [](const testing::TestParamInfo<HolderEnds>& info) {
                           return testing::PrintToString(info.param);
                         });

}  // namespace
