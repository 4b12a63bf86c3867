/*
 * Checks that the texts in a window fit where they are painted, and collects one readable line for
 * each text that does not. Problems walks every visible descendant that belongs to this window and
 * sends labels, push buttons and group boxes each to their own check; any other widget is skipped.
 * Labels are measured where their text is actually laid out, then compared with their box, their
 * parent and the widgets beside them. Buttons and group titles are compared with a width built
 * from font and style metrics. Describe and Rect format the reported lines.
 */
#include "TextFit.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

namespace velmora::testing {
namespace {

std::string Describe(const QWidget& window, const QWidget& control, const QString& text) {
  QString name = control.objectName();
  // With no object name the class name stands in, so the line still says which control it is.
  if (name.isEmpty()) name = QString::fromLatin1(control.metaObject()->className());
  return window.windowTitle().toStdString() + " / " + name.toStdString() + " \"" +
         text.toStdString() + "\"";
}

std::string Rect(const QRect& rect) {
  return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " +
         std::to_string(rect.width()) + "x" + std::to_string(rect.height());
}

// Where the label paints its text, in the label's coordinates.
QRect PaintedText(const QLabel& label) {
  // The alignment flags lay the text out as the label does, and the mnemonic flag keeps '&' from
  // being counted as a visible character.
  int flags = static_cast<int>(label.alignment()) | Qt::TextShowMnemonic;
  if (label.wordWrap()) flags |= Qt::TextWordWrap;
  // The margin is removed on all four sides: margin 2 on a 100x20 contents rect leaves a 96x16
  // room starting 2,2 in.
  const QRect room = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(),
                                                   -label.margin());
  // Laid out inside the room, the bounding rect can still grow past it when the text is too long,
  // and that overflow is what CheckLabel looks for.
  return label.fontMetrics().boundingRect(room, flags, label.text());
}

// The controls drawn beside `control` in its parent, which its text must not reach into.
std::vector<const QWidget*> Siblings(const QWidget& control) {
  std::vector<const QWidget*> siblings;
  const QWidget* parent = control.parentWidget();
  if (!parent) return siblings;
  for (const QObject* child : parent->children()) {
    const auto* widget = qobject_cast<const QWidget*>(child);
    // The control itself, top-level windows parented here and widgets hidden within the parent are
    // not treated as neighbours.
    if (widget && widget != &control && !widget->isWindow() && widget->isVisibleTo(parent)) {
      siblings.push_back(widget);
    }
  }
  return siblings;
}

void CheckLabel(const QWidget& window, const QLabel& label, std::vector<std::string>& problems) {
  // A label showing a pixmap paints no text, so it is not measured.
  if (label.text().isEmpty() || !label.pixmap().isNull()) return;
  const QRect text = PaintedText(label);
  const std::string name = Describe(window, label, label.text());
  if (!label.contentsRect().contains(text)) {
    problems.push_back(name + ": text " + Rect(text) + " outside its box " +
                       Rect(label.contentsRect()));
  }
  // Moved into the parent's coordinates so it can be compared with the parent's rect and with
  // sibling geometries.
  const QRect inParent = text.translated(label.pos());
  if (label.parentWidget() && !label.parentWidget()->rect().contains(inParent)) {
    problems.push_back(name + ": text " + Rect(inParent) + " cut off by its parent " +
                       Rect(label.parentWidget()->rect()));
  }
  for (const QWidget* sibling : Siblings(label)) {
    // Each overlapping sibling gives its own line, so one long text can report several problems.
    if (sibling->geometry().intersects(inParent)) {
      problems.push_back(name + ": text " + Rect(inParent) + " runs into " +
                         Describe(window, *sibling, "") + " at " + Rect(sibling->geometry()));
    }
  }
}

void CheckButton(const QWidget& window, const QPushButton& button,
                 std::vector<std::string>& problems) {
  QString text = button.text();
  // Mnemonic markers are not painted, so they are left out of the measured width; a text of only
  // '&' counts as empty.
  text.remove(QLatin1Char('&'));
  if (text.isEmpty()) return;
  const QStyle* style = button.style();
  const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button);
  const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
  const QFontMetrics metrics = button.fontMetrics();
  // Needed width is the text advance plus margin and frame on both sides: a 60px text with margin
  // 6 and frame 2 needs 76, so a 70px button fails. Height needs only the font height plus the
  // frame above and below.
  if (metrics.horizontalAdvance(text) + 2 * (margin + frame) > button.width() ||
      metrics.height() + 2 * frame > button.height()) {
    problems.push_back(Describe(window, button, button.text()) + ": needs " +
                       std::to_string(metrics.horizontalAdvance(text) + 2 * (margin + frame)) +
                       "x" + std::to_string(metrics.height() + 2 * frame) + ", has " +
                       Rect(button.rect()));
  }
}

void CheckGroup(const QWidget& window, const QGroupBox& group, std::vector<std::string>& problems) {
  QString title = group.title();
  title.remove(QLatin1Char('&'));
  if (title.isEmpty()) return;
  const QFontMetrics metrics(group.font());
  // One average character width is allowed as padding on each side of the title.
  if (metrics.horizontalAdvance(title) + 2 * metrics.averageCharWidth() > group.width()) {
    problems.push_back(Describe(window, group, group.title()) + ": title wider than its frame");
  }
}

}  // namespace

std::vector<std::string> TextFit::Problems(const QWidget& window) {
  std::vector<std::string> problems;
  for (const QWidget* control : window.findChildren<const QWidget*>()) {
    // findChildren also finds widgets inside dialogs parented to this window; those belong to
    // another window and are skipped here.
    if (!control->isVisibleTo(&window) || control->window() != &window) continue;
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
      CheckLabel(window, *label, problems);
    } else if (const auto* button = qobject_cast<const QPushButton*>(control)) {
      CheckButton(window, *button, problems);
    } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
      CheckGroup(window, *group, problems);
    }
  }
  return problems;
}

}  // namespace velmora::testing
