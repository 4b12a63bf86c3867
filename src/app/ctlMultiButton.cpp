/*
 * Keeps a list of ctlButtonEx rows beside a vertical scroll bar. The constructor creates one empty
 * row, which the first AddButton fills; each later AddButton appends a row through NewRow. Each
 * row's click is reported with that row's tag through Events.Click. LayOut places the rows by the
 * bar's value, which counts whole rows, and sets the bar's range. It runs on resize, on every
 * change of the bar's value and after each AddButton.
 */
#include "app/ctlMultiButton.h"

#include <QScrollBar>
#include <algorithm>

#include "base/Guard.h"
#include "base/Trim.h"
#include "platform/host/Twips.h"

namespace velmora {
namespace {

// The vertical gap between rows, in twips, which is added to the row height to give LayOut's
// pitch.
constexpr int kRowGap = 30;

std::string Trimmed(const std::string& text) {
  return std::string(Trim(text, " "));
}

std::string WithLineBreaks(std::string label) {
  // Each two-character backslash-n becomes CR LF. The search resumes two characters past the hit,
  // just beyond the inserted pair, so the replacement is never scanned again.
  for (size_t at = label.find("\\n"); at != std::string::npos; at = label.find("\\n", at + 2)) {
    label.replace(at, 2, "\r\n");
  }
  return label;
}

}  // namespace

ctlMultiButton::ctlMultiButton(QWidget* parent)
    : QWidget(parent), vscTop_(new QScrollBar(Qt::Vertical, this)) {
  resize(TwipsToPixels(4800), TwipsToPixels(3600));
  vscTop_->setMinimum(0);
  // The range stays at zero until LayOut finds rows that do not fit.
  vscTop_->setMaximum(0);
  vscTop_->resize(TwipsToPixels(285), vscTop_->height());
  QObject::connect(vscTop_, &QScrollBar::valueChanged, [this] { LayOut(); });
  // The row created here means rows_ is never empty when LayOut reads rows_[0]. NewRow gives every
  // later row this row's height.
  NewRow()->resize(TwipsToPixels(4185), TwipsToPixels(615));
  LayOut();
}

ctlButtonEx* ctlMultiButton::NewRow() {
  auto* row = new ctlButtonEx(this);
  const size_t index = rows_.size();
  if (!rows_.empty()) row->resize(row->width(), rows_[0]->height());
  // The handler captures the row's index, not the row pointer, and reads the tag at click time, so
  // a tag set after creation is the one reported.
  row->Events.Click = [this, index] {
    Guard guard("ctlMultiButton", "ctlButtonEx1_Click", this);
    guard.Do([&] {
      std::string key = rows_.at(index)->Tag();
      if (Events.Click) Events.Click(key);
    });
  };
  rows_.push_back(row);
  row->show();
  return row;
}

void ctlMultiButton::AddButton(const std::string& iCaption, const std::string& iLabel,
                               const std::string& iCommand, bool iVisible, bool,
                               bool iSetThisToFalseToNOTAddTheButton) {
  Guard guard("ctlMultiButton", "AddButton", this);
  // With the last flag false the row is not created at all; it is not merely hidden, and no layout
  // runs.
  if (!iSetThisToFalseToNOTAddTheButton) return;
  const std::string label = WithLineBreaks(iLabel);
  guard.Do([&] {
    // The first call fills the constructor's row; every later call appends a new one.
    if (firstRowFilled_) NewRow();
    firstRowFilled_ = true;
  });
  guard.Do([&] {
    ctlButtonEx* row = rows_.back();
    row->SetButtonCaption(Trimmed(iCaption));
    row->SetLabelCaption(Trimmed(label));
    row->SetTag(Trimmed(iCommand));
    row->setVisible(iVisible);
  });
  LayOut();
}

void ctlMultiButton::resizeEvent(QResizeEvent*) {
  LayOut();
}

// All in twips: the rows one pitch apart from the scroll bar's row on, the scroll bar enabled
// only while they do not all fit.
void ctlMultiButton::LayOut() {
  Guard guard("ctlMultiButton", "UserControl_Resize", this);
  guard.Do([&] {
    const int w = PixelsToTwips(width());
    const int h = PixelsToTwips(height());
    const int barWidth = PixelsToTwips(vscTop_->width());
    vscTop_->setGeometry(TwipsToPixels(w - barWidth), 0, TwipsToPixels(barWidth), TwipsToPixels(h));
    const int rowWidth = w - barWidth;
    // The pitch comes from the first row only, so rows of other heights would overlap or leave
    // gaps.
    const int pitch = PixelsToTwips(rows_[0]->height()) + kRowGap;
    // Scrolling moves by whole rows: a value of 2 with a 645-twip pitch lifts every row by 1290
    // twips.
    const int offset = -(vscTop_->value() * pitch);
    int bottom = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
      const int top = offset + static_cast<int>(i) * pitch;
      rows_[i]->setGeometry(0, TwipsToPixels(top), TwipsToPixels(rowWidth), rows_[i]->height());
      bottom = top + PixelsToTwips(rows_[i]->height());
    }
    // bottom - offset is the unscrolled height of all rows. For 10 rows 615 high (pitch 645) in h
    // 4485, it is 9*645+615 = 6420. The maximum is 6420/645 - 4485/645 + 1 = 9 - 6 + 1 = 4, and
    // the page step is 6.
    if (h < bottom - offset) {
      const int value = vscTop_->value();
      {
        // setMaximum can clamp the value and emit valueChanged, which would re-enter LayOut
        // mid-layout. The blocker stops that, and the check below relays out once instead.
        const QSignalBlocker quiet(vscTop_);
        vscTop_->setMaximum((bottom - offset) / pitch - h / pitch + 1);
        // An arrow moves one row, a click into the track the rows in view.
        vscTop_->setSingleStep(1);
        vscTop_->setPageStep(std::max(1, h / pitch));
      }
      vscTop_->setEnabled(true);
      // A smaller maximum may have moved the value: the rows follow it.
      if (vscTop_->value() != value) LayOut();
    } else {
      vscTop_->setEnabled(false);
    }
  });
}

}  // namespace velmora
