/*
 * Builds one button-list row from a QLabel and a QPushButton sized in twips. The constructor, each
 * new label caption and each resize of the row run LayOut, which puts the button at the right edge
 * and the label in the space to its left. A click on the button reaches Events.Click only when a
 * handler is set.
 */
#include "app/ctlButtonEx.h"

#include <QLabel>
#include <QPushButton>

#include "base/Guard.h"
#include "platform/host/Twips.h"

namespace velmora {

ctlButtonEx::ctlButtonEx(QWidget* parent)
    : QWidget(parent), btnButton_(new QPushButton(this)), lblButton_(new QLabel(this)) {
  // The row starts at 4800 by 930 twips and the button at 1485 by 405, with placeholder texts
  // until the setters replace them.
  resize(TwipsToPixels(4800), TwipsToPixels(930));
  btnButton_->resize(TwipsToPixels(1485), TwipsToPixels(405));
  btnButton_->setText("Button");
  lblButton_->setAlignment(Qt::AlignCenter);
  lblButton_->setAttribute(Qt::WA_TranslucentBackground);
  lblButton_->setText("Beschreibung");
  lblButton_->adjustSize();
  QObject::connect(btnButton_, &QPushButton::clicked, [this] {
    if (Events.Click) Events.Click();
  });
  LayOut();
}

void ctlButtonEx::SetButtonCaption(const std::string& caption) {
  btnButton_->setText(QString::fromStdString(caption));
}

// The label sizes itself to its text: the longest line wide, as high as its lines.
void ctlButtonEx::SetLabelCaption(const std::string& caption) {
  lblButton_->setText(QString::fromStdString(caption));
  lblButton_->adjustSize();
  LayOut();
}

void ctlButtonEx::SetEnabled(bool value) {
  btnButton_->setEnabled(value);
}

void ctlButtonEx::resizeEvent(QResizeEvent*) {
  LayOut();
}

void ctlButtonEx::LayOut() {
  Guard guard("ctlButtonEx", "UserControl_Resize", this);
  guard.Do([&] {
    const int w = PixelsToTwips(width());
    const int h = PixelsToTwips(height());
    const int labelWidth = PixelsToTwips(lblButton_->width());
    const int labelHeight = PixelsToTwips(lblButton_->height());
    const int buttonWidth = PixelsToTwips(btnButton_->width());
    const int buttonHeight = PixelsToTwips(btnButton_->height());
    // The button sits 30 twips from the right edge and is centred vertically. The label's left
    // edge is half the width left beside both and a 90-twip margin. With w 4800, a button 1485 by
    // 405 and a label 2000 wide: button x 3285, button y (930-405)/2 = 262, label x
    // (4800-90-2000-1485)/2 = 612.
    lblButton_->move(TwipsToPixels((w - 90 - labelWidth - buttonWidth) / 2),
                     TwipsToPixels((h - 60 - labelHeight) / 2));
    btnButton_->move(TwipsToPixels(w - 30 - buttonWidth), TwipsToPixels((h - buttonHeight) / 2));
  });
}

}  // namespace velmora
