// "Ajuster la largeur des colonnes" on a list of 30,000 rows in three columns (a time, a
// duration and a title of up to 60 characters with accents): the column set measures every row
// of the program's list control. Beside it, the fastest plain form of the same work: the same
// texts held in QStrings made once before the timing, measured with one QFontMetrics of the
// list's font, keeping each column's widest. The two run in turns, 40 times each; the counters
// give the medians and their ratio.
//   QT_QPA_PLATFORM=offscreen ListColumnFitBench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "BenchTimer.h"
#include "app/controls/ListColumn.h"
#include "app/controls/ListColumnArray.h"
#include "app/controls/QelDevListCtrl.h"
#include "framework/Wnd.h"

namespace {

// Makes 30,000 rows of three texts and loads them into the program's list control once, before any
// timing. The benchmark then alternates two timed passes over the same texts: the column set's fit
// and a plain QFontMetrics measurement. Both passes write into shared median timers and width
// arrays. After the loop, each fitted width is checked against the plain widest plus a margin, and
// the medians are reported as counters and printed.
constexpr int kRows = 30000;
constexpr int kColumns = 3;

using RowTexts = std::array<QString, kColumns>;

// A linear congruential generator with the fixed seed 4242 gives the same rows on every run;
// next() drops the low 8 bits of each state.
std::vector<RowTexts> MakeTexts() {
  static const char16_t* const kWords[] = {u"Réunion", u"équipe", u"développement", u"Genève", u"revue",
                                           u"préparation", u"client", u"à", u"de", u"budget"};
  std::vector<RowTexts> rows;
  rows.reserve(kRows);
  std::uint32_t seed = 4242;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int row = 0; row < kRows; ++row) {
    QString title;
    const int words = 1 + static_cast<int>(next() % 8);
    for (int word = 0; word < words && title.size() < 60; ++word) {
      title += (word > 0 ? QStringLiteral(" ") : QString()) + QString::fromUtf16(kWords[next() % std::size(kWords)]);
    }
    // Minutes range from 0 to 1439. For example, 130 gives the time "02:10" and the duration
    // "1:10" (130/97 = 1 and 130%60 = 10).
    const int minutes = static_cast<int>(next() % (24 * 60));
    rows.push_back({QString::asprintf("%02d:%02d", minutes / 60, minutes % 60),
                    QString::asprintf("%d:%02d", minutes / 97, minutes % 60), title});
  }
  return rows;
}

struct Medians {
  bench::CallTimes program;
  bench::CallTimes plain;
};

void BM_FitEveryRowBesidePlainMeasuring(benchmark::State& state) {
  const std::vector<RowTexts> texts = MakeTexts();
  CWnd host;
  host.Create(nullptr, u"Hôte", WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr, 0);
  CQelDevListCtrl list;
  list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 620, 460}, &host, 1000);
  CListColumnArray columns;
  columns.Add(new CListColumn(65008, u"Col00", 50, 65008, true));
  columns.Add(new CListColumn(65010, u"Col02", 100, 65010, true));
  columns.Add(new CListColumn(65011, u"Col10", 110, 65011, true));
  columns.FillHeader(list);
  // Inserting the rows before the loop keeps the 30,000 insertions out of both measured times.
  for (int row = 0; row < kRows; ++row) {
    const RowTexts& cells = texts[static_cast<std::size_t>(row)];
    list.InsertItem(row, CString(cells[0]));
    list.SetItemText(row, 1, CString(cells[1]));
    list.SetItemText(row, 2, CString(cells[2]));
  }
  std::array<int, kColumns> programWidths{};
  std::array<int, kColumns> plainWidths{};
  Medians times;
  const auto fit = [&] {
    times.program.Start();
    columns.FitWidths(list, 20, true);
    // The widths are read back after Stop, so GetColumnWidth is not counted in the fit's time.
    times.program.Stop();
    for (int column = 0; column < kColumns; ++column) {
      programWidths[static_cast<std::size_t>(column)] = list.GetColumnWidth(column);
    }
  };
  const auto plain = [&] {
    times.plain.Start();
    // Building the QFontMetrics inside the timed span counts the font setup on the plain side too.
    const QFontMetrics metrics(list.GetFont());
    std::array<int, kColumns> widest{};
    for (const RowTexts& cells : texts) {
      for (std::size_t column = 0; column < cells.size(); ++column) {
        widest[column] = std::max(widest[column], metrics.horizontalAdvance(cells[column]));
      }
    }
    times.plain.Stop();
    plainWidths = widest;
  };
  int turn = 0;
  for (auto _ : state) {
    // Even turns run the fit first and odd turns run the plain pass first, so each side goes first
    // in half of the 40 iterations.
    if (turn++ % 2 == 0) {
      fit();
      plain();
    } else {
      plain();
      fit();
    }
  }
  // The check only sees the widths of the last turn. A fitted width must equal the plain widest
  // plus three average character widths: with a widest of 300 and an average of 7, that is 321.
  const int margin = 3 * list.GetAverageCharWidth();
  for (int column = 0; column < kColumns; ++column) {
    if (programWidths[static_cast<std::size_t>(column)] != plainWidths[static_cast<std::size_t>(column)] + margin) {
      state.SkipWithError("the fit and the plain measuring disagree on a width");
    }
  }
  state.counters["fit_median_ms"] = times.program.Median() / 1000.0;
  state.counters["plain_median_ms"] = times.plain.Median() / 1000.0;
  // The ratio divides the two unscaled medians, so their unit cancels out.
  state.counters["ratio"] = times.program.Median() / times.plain.Median();
  state.counters["fit_cpu_median_ms"] = times.program.CpuMedian() / 1000.0;
  state.counters["plain_cpu_median_ms"] = times.plain.CpuMedian() / 1000.0;
  // After the loop, turn equals the number of iterations, so it is printed as the count of
  // medians.
  std::printf("every row of %d: fit %.1f ms, plain %.1f ms (medians of %d); processor time %.1f ms and %.1f ms\n",
              kRows, times.program.Median() / 1000.0, times.plain.Median() / 1000.0, turn,
              times.program.CpuMedian() / 1000.0, times.plain.CpuMedian() / 1000.0);
  list.DestroyWindow();
  host.DestroyWindow();
}
BENCHMARK(BM_FitEveryRowBesidePlainMeasuring)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
  // Offscreen is set only when the variable is empty, so a value the caller gives is kept; it must
  // be set before QApplication is built.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
