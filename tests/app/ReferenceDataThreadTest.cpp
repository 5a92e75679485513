// The settings read the reference data on a thread of their own: every member that gives out or
// uses the lists, the database or the reading's error waits until the reading has ended (nobody
// sees a list half-filled), and what the store refused during the reading is told once, on the
// thread that waited, never on the reading's own.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QelCommon/CollaborationTypeLean.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/QelDevSettings.h"
#include "app/commands/CommandSink.h"
#include "support/DamagedPages.h"
#include "support/ScopedTestClock.h"
#include "support/TempDataFolder.h"
#include "wince/DataFolder.h"
#include "wince/ObjectStoreBatch.h"
#include "wince/ObjectStoreConnection.h"
#include "wince/ObjectStoreTransaction.h"
#include "wince/SoundFileMark.h"
#include "wince/WriteFailures.h"

namespace {

namespace fs = std::filesystem;
using ReadStep = CQelDevSettings::ReadStep;

constexpr int kProjects = 3000;
constexpr int kPersons = 500;

fs::path StoreFile() { return qel::DataFolder() / qel::ObjectStoreConnection::kFileName; }

CStringLean Text(const std::u16string& text) { return CStringLean(text.c_str()); }

std::u16string Numbered(const char16_t* prefix, int number) {
  const std::string digits = std::to_string(number);
  return prefix + std::u16string(digits.begin(), digits.end());
}

// A store of some thousands of items, written in one go.
void StoreManyItems() {
  CQelTypeDatabase database(u"QelDevTypes");
  ASSERT_TRUE(database.OpenIfClosed(true));
  qel::ObjectStoreBatch batch(database.GetHandle());
  for (int index = 0; index < kProjects; ++index) {
    CProjectLean project(false);
    project.SetId(Text(Numbered(u"PR", index)));
    project.SetName(Text(Numbered(u"Projet ", index)));
    ASSERT_NE(database.AddQelType(&project, true), 0u);
  }
  for (int index = 0; index < kPersons; ++index) {
    CPersonLean person(false);
    person.SetId(Text(Numbered(u"PE", index)));
    person.SetLastName(Text(Numbered(u"Personne ", index)));
    ASSERT_NE(database.AddQelType(&person, true), 0u);
  }
  ASSERT_TRUE(batch.Commit());
}

// Holds the reading at its start until released, and notes when it has ended.
class HeldReading {
 public:
  HeldReading() {
    CQelDevSettings::SetReadStepHookForTest([this](ReadStep step) {
      if (step == ReadStep::kStarted) {
        m_released.wait();
      } else {
        m_ended = true;
      }
    });
  }
  ~HeldReading() {
    Release();
    CQelDevSettings::SetReadStepHookForTest(nullptr);
  }
  HeldReading(const HeldReading&) = delete;
  HeldReading& operator=(const HeldReading&) = delete;

  void Release() {
    std::call_once(m_releasedOnce, [this] { m_release.set_value(); });
  }
  bool Ended() const { return m_ended; }

 private:
  std::promise<void> m_release;
  std::shared_future<void> m_released{m_release.get_future().share()};
  std::once_flag m_releasedOnce;
  std::atomic<bool> m_ended{false};
};

class NoSink : public CCommandSink {
 public:
  BOOL ExecuteCommand(std::unique_ptr<CCommand>) override { return FALSE; }
};

struct UseCase {
  const char* name;
  // The number of items of the list the use gave out, counted when it came back; -1 for a use
  // that gives out no list.
  std::function<int(CQelDevSettings&)> use;
  int expected;
};

const UseCase kUses[] = {
    {"GetProjects", [](CQelDevSettings& settings) { return settings.GetProjects()->GetCount(); }, kProjects},
    {"GetPersons", [](CQelDevSettings& settings) { return settings.GetPersons()->GetCount(); }, kPersons},
    {"GetListOfKind",
     [](CQelDevSettings& settings) { return settings.GetListOfKind(CQelTypeLean::kKindProject)->GetCount(); },
     kProjects},
    {"GetTypeDatabase", [](CQelDevSettings& settings) { return settings.GetTypeDatabase()->IsOpen() ? -1 : 0; }, -1},
    {"GetTypesReadError",
     [](CQelDevSettings& settings) { return settings.GetTypesReadError() == ERROR_SUCCESS ? -1 : 0; }, -1},
    {"ReloadTypes",
     [](CQelDevSettings& settings) {
       NoSink sink;
       return settings.ReloadTypes(&sink) ? -1 : 0;
     },
     -1},
};

class ReferenceDataThread : public ::testing::Test {
 protected:
  qel::test::TempDataFolder device_;
  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{qel::test::MakeSystemTime(2024, 3, 12, 9)};
};

TEST_F(ReferenceDataThread, EveryUseWaitsUntilTheWholeStoreIsRead) {
  StoreManyItems();
  for (const UseCase& use : kUses) {
    SCOPED_TRACE(use.name);
    HeldReading reading;
    CQelDevSettings settings(CQelDevSettings::ReadStart::kAlongsideWhenLet);  // the first use lets it go
    struct Seen {
      bool readingHadEnded;
      int items;
    };
    auto call = std::async(std::launch::async, [&] {
      const int items = use.use(settings);
      return Seen{reading.Ended(), items};
    });
    // A use that does not wait comes back at once; one that waits is still waiting by then.
    const bool cameBackEarly = call.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready;
    reading.Release();
    const Seen seen = call.get();
    EXPECT_FALSE(cameBackEarly);
    EXPECT_TRUE(seen.readingHadEnded);
    EXPECT_EQ(seen.items, use.expected);
  }
}

// What the store refused, as the program's notice would hear it, and on which thread.
class RefusalsHeard {
 public:
  struct Heard {
    std::thread::id thread;
    DWORD error;
  };

  RefusalsHeard() {
    qel::SetWriteFailureListener([this](const fs::path&, DWORD error) {
      std::lock_guard guard(m_lock);
      m_heard.push_back({std::this_thread::get_id(), error});
    });
  }
  ~RefusalsHeard() { qel::SetWriteFailureListener(nullptr); }
  RefusalsHeard(const RefusalsHeard&) = delete;
  RefusalsHeard& operator=(const RefusalsHeard&) = delete;

  std::vector<Heard> All() const {
    std::lock_guard guard(m_lock);
    return m_heard;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<Heard> m_heard;
};

struct RefusalCase {
  const char* name;
  // Prepares the store so that the reading meets the refusal.
  std::function<void()> prepare;
  DWORD told;
  DWORD readError;
};

// A project whose record fills most of a page, beside others as large: its page goes bad
// after the store was last found sound.
void DamageAStoredProject() {
  const std::u16string damaged = u"Page abîmée " + std::u16string(1500, u'x');
  const std::u16string filler(1500, u'-');
  {
    CQelTypeDatabase database(u"QelDevTypes");
    ASSERT_TRUE(database.OpenIfClosed(true));
    int number = 0;
    for (const std::u16string& name : {filler, damaged, filler}) {
      CProjectLean project(false);
      project.SetId(Text(Numbered(u"PR", ++number)));
      project.SetName(Text(name));
      ASSERT_NE(database.AddQelType(&project, true), 0u);
    }
  }
  ASSERT_GT(qel::test::DamagePagesHolding(StoreFile(), u"Page abîmée "), 0);
  qel::SoundFileMark::Make(StoreFile());
}

// A new store whose predefined items the disk refuses, one after the other.
void RefuseEveryRecordWrite() {
  qel::SetStoreWriteFaultForTest(
      [](qel::StoreWriteStep step) { return step == qel::StoreWriteStep::kWriteRecord ? SQLITE_FULL : SQLITE_OK; });
}

TEST_F(ReferenceDataThread, WhatTheStoreRefusedDuringTheReadingIsToldOnceOnTheThreadThatWaits) {
  const RefusalCase cases[] = {
      {"damaged page", DamageAStoredProject, static_cast<DWORD>(ERROR_BADDB), static_cast<DWORD>(ERROR_BADDB)},
      {"predefined items refused", RefuseEveryRecordWrite, static_cast<DWORD>(ERROR_DISK_FULL),
       static_cast<DWORD>(ERROR_SUCCESS)},
  };
  for (const RefusalCase& refusal : cases) {
    SCOPED_TRACE(refusal.name);
    qel::test::TempDataFolder device;
    refusal.prepare();
    RefusalsHeard heard;
    {
      CQelDevSettings settings(CQelDevSettings::ReadStart::kAlongsideWhenLet);
      // The reading has ended by the time the error is known.
      EXPECT_EQ(settings.GetTypesReadError(), refusal.readError);
      settings.GetProjects();
    }
    qel::SetStoreWriteFaultForTest(nullptr);
    const std::vector<RefusalsHeard::Heard> told = heard.All();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].thread, std::this_thread::get_id()) << "never on the reading's thread";
    EXPECT_EQ(told[0].error, refusal.told);
  }
}

}  // namespace
