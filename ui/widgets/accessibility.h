#pragma once

// What assistive technology reads of the pictures and of the widgets whose value is a text.

#include <QAccessible>

class QPoint;
class QRect;
class QString;
class QWidget;

namespace rlc {

/// The text interface of a widget whose text assistive technology only reads: no selection, no cursor, no layout.
class ReadOnlyAccessibleText : public QAccessibleTextInterface {
public:
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    // The whole text read.
    virtual QString ReadText() const = 0;
};

/// Installs, once, the accessible interfaces of the pictures and of the widgets marked with MarkAsTextValue.
void InstallAccessibleInterfaces();

/// Makes `widget` read by assistive technology in `role`, with the text of its Qt property `property` as its value;
/// call before anything queries it.
void MarkAsTextValue(QWidget& widget, const char* property, QAccessible::Role role);

/// Tells assistive technology that the value a widget marked with MarkAsTextValue shows has changed: it announces
/// the widget's accessible value as it reads now.
void NotifyValueChanged(QWidget& widget);

} // namespace rlc
