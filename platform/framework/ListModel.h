#pragma once
// The rows and columns of a list control. A row keeps its datum, its image and its states
// whatever happens to the columns, as the device's list view keeps its items: deleting every
// column and inserting new ones leaves the rows and their data in place. A row's texts are one
// per column and go with their column. Selection and focus are the view's (its selection model); the other states live here.
//
// Qt always sees at least one column, so the rows stay reachable (and selected) while the
// header is empty; that column then has no caption.
//
// A cell's text may be asked for rather than kept (SetTextAsked): each time it is needed (the
// view's paint, a caller's Text) the text source answers it.
//
// While rows are held (Hold(true), the list's redraw turned off), rows appended at the end are
// stored and written at once but the view hears of them only when they are announced: when the
// hold ends, or before anything else changes the rows' order or count, so the view is told of a
// whole fill in one insertion.

#include <QAbstractTableModel>
#include <QIcon>

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/core/WinUser.h"

namespace qel {

class ListModel : public QAbstractTableModel {
 public:
  struct Row {
    std::vector<QString> texts;  // by column; missing ones read empty
    std::uint64_t askedTexts = 0;  // bit c: column c's text is asked for, not kept
    DWORD_PTR data = 0;
    int image = -1;
    UINT state = 0;  // LVIS_CUT, LVIS_DROPHILITED, overlay and state image bits
  };
  struct Column {
    QString caption;
    int format = 0;  // LVCFMT_*
    // The width the column was given, by the program or by the user dragging its edge; the view
    // may draw the last column wider so that it takes the list's free width.
    int width = 0;
    bool sizedByUser = false;
  };

  explicit ListModel(QObject* parent = nullptr);

  int ColumnCount() const { return static_cast<int>(m_columns.size()); }
  const Column* GetColumn(int column) const;
  // At the end when at lies beyond the last column; answers the column's index.
  int InsertColumn(int at, const QString& caption, int format, int width);
  // The column's own width and whether the user gave it; false for a column that does not exist.
  bool SetColumnWidth(int column, int width, bool byUser);
  void SetColumnSizedByUser(int column, bool byUser);
  bool RemoveColumn(int column);

  int RowCount() const { return static_cast<int>(m_rows.size()); }
  const Row* GetRow(int row) const;
  // At the end when at lies beyond the last row (or below 0); answers the row's index.
  int InsertRow(int at, const QString& text, int image);
  bool RemoveRow(int row);
  void RemoveAllRows();
  bool SetText(int row, int column, const QString& text);
  // The cell's text is asked for from now on (up to column 63); false for a cell that is not there.
  bool SetTextAsked(int row, int column);
  QString Text(int row, int column) const;
  // Answers the texts asked for (row, column).
  void SetTextSource(std::function<QString(int row, int column)> source) { m_textSource = std::move(source); }
  bool SetData(int row, DWORD_PTR data);
  bool SetImage(int row, int image);
  bool SetState(int row, UINT state);
  // A stable reordering; selection and focus move with their rows.
  void SortRows(const std::function<bool(const Row& a, const Row& b)>& goesBefore);
  // The same by one rank per row (in row order): lower ranks first, or higher ones with
  // descending; rows of equal rank keep their order. Nothing when the ranks do not match the rows.
  void SortRowsByRank(const std::vector<int>& ranks, bool descending);

  void Hold(bool hold);
  // The held rows become the view's rows (one insertion); nothing when none wait.
  void Announce();
  // The rows the view knows of.
  int AnnouncedCount() const { return m_holding ? m_announced : RowCount(); }

  // What the view shows for the rows: check boxes from the state images, the small images.
  void SetCheckBoxes(bool on);
  void SetSmallImages(const std::vector<QIcon>* images);

  // QAbstractTableModel.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // Row order[i] becomes row i.
  void Reorder(const std::vector<int>& order);
  void RowChanged(int row);
  void AllRowsChanged();

  // The bit of a column among a row's asked texts; 0 beyond the last one a row can mark.
  static std::uint64_t AskedBit(int column);

  std::vector<Row> m_rows;
  std::vector<Column> m_columns;
  std::function<QString(int row, int column)> m_textSource;
  bool m_holding = false;
  int m_announced = 0;  // while holding: the rows the view knows of
  bool m_checkBoxes = false;
  const std::vector<QIcon>* m_smallImages = nullptr;
};

}  // namespace qel
