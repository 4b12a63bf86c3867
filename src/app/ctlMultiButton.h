#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/ctlButtonEx.h"

class QScrollBar;

namespace velmora {

// The main window's commands: a vertical, scrollable list of rows, each a description and a
// button; a click on a row's button is one Click event with the row's key.
class ctlMultiButton : public QWidget {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
    std::function<void(std::string& key)> Click;
  };
  EventList Events;

  explicit ctlMultiButton(QWidget* parent = nullptr);

  // "\n" in the label (backslash and n) breaks its line; captions, label and key are trimmed.
  // `iEnabled` is not applied.
  void AddButton(const std::string& iCaption, const std::string& iLabel,
                 const std::string& iCommand, bool iVisible = true, bool iEnabled = true,
                 bool iSetThisToFalseToNOTAddTheButton = true);

  int RowCount() const { return static_cast<int>(rows_.size()); }
  ctlButtonEx* Row(int index) const { return rows_.at(static_cast<size_t>(index)); }
  QScrollBar* ScrollBar() const { return vscTop_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOut();
  ctlButtonEx* NewRow();

  std::vector<ctlButtonEx*> rows_;
  QScrollBar* vscTop_;
  bool firstRowFilled_ = false;
};

}  // namespace velmora
