#pragma once
// The QDialog behind the framework's dialogs and sheets: Enter and Escape (accept, reject)
// arrive at the window wrapper as the OK and Cancel commands instead of closing it.

#include <QDialog>

namespace qel {

class RoutedDialog : public QDialog {
 public:
  explicit RoutedDialog(QWidget* parent) : QDialog(parent) {}

  void accept() override;
  void reject() override;

 private:
  void Route(int nID);
};

}  // namespace qel
