#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace velmora {

// One row of the button list: a centred, multi-line description on the left and a push button
// on the right. The row's key travels in its tag.
class ctlButtonEx : public QWidget {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
    std::function<void()> Click;
  };
  EventList Events;

  explicit ctlButtonEx(QWidget* parent = nullptr);

  void SetButtonCaption(const std::string& caption);
  void SetLabelCaption(const std::string& caption);
  void SetEnabled(bool value);
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }

  QPushButton* Button() const { return btnButton_; }
  QLabel* Label() const { return lblButton_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOut();

  QPushButton* btnButton_;
  QLabel* lblButton_;
  std::string tag_;
};

}  // namespace velmora
