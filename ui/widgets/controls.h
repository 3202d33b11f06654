#pragma once

// What every window's controls share: twips, the font, the icon, the fault box, and the button and picture controls.

#include "text/message_report.h"
#include "text/translations.h"

#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QMessageBox;

class QPainter;

namespace rlc {

/// The property that keeps a window's action out of its context menus: set true, the action belongs to the window's
/// menu bar and keys alone, as opening and saving files do.
inline constexpr char kMenuBarOnly[] = "rlcMenuBarOnly";

class Fault;

/// Converts a length in twips (1/1440 inch) to logical pixels, 15 twips to a pixel.
constexpr int Twips(int twips) { return (twips + 7) / 15; }

/// Converts a size in twips to logical pixels.
constexpr QSize Twips(const QSize& twips) { return {Twips(twips.width()), Twips(twips.height())}; }

/// Converts a rectangle in twips (left, top, width, height) to logical pixels.
constexpr QRect Twips(const QRect& twips)
{
    return {Twips(twips.left()), Twips(twips.top()), Twips(twips.width()), Twips(twips.height())};
}

/// Gives a picture or plot area its sunken 3-D border and lets it take the focus, as both windows' pictures do.
void MakeSunkenPicture(QFrame& frame);

/// Draws a focus frame on the inner line of a sunken picture's border, while the picture has the keyboard focus.
void DrawFocusFrame(const QFrame& frame, QPainter& painter);

/// Returns the font every control uses: MS Sans Serif 8.25 pt bold, or the closest free sans where it is missing.
QFont ControlFont();

/// Returns the red-diamond icon both windows show.
QIcon WindowIcon();

/// Returns a label for a window's notes under its chart, named `name`: plain text that wraps and can be selected.
QLabel* MakeNoteLabel(const char* name, QWidget* parent);

/// Returns a note label in the dark red of a note saying the chart shows what older fields gave.
QLabel* MakeStaleNoteLabel(const char* name, QWidget* parent);

/// Makes the critical message box titled "Circuito RLC serie" for `message`, cut to fit the screen and wrapped softly.
std::unique_ptr<QMessageBox> MakeFaultBox(QWidget* parent, const QString& message);

/// Reports a fault through ReportMessage, its message as the user reads it.
void ReportFault(QWidget* parent, const Fault& fault);

/// A push button whose caption wraps over centred lines when it is wider than the button.
class WrappingButton : public QPushButton {
    Q_OBJECT
public:
    /// Makes a button with `caption`.
    explicit WrappingButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A static picture in a sunken 3-D border, drawn unscaled from the top-left corner.
class PictureBox : public QFrame {
    Q_OBJECT
public:
    /// Makes a picture box showing the SVG or image resource at `path`.
    explicit PictureBox(const QString& path, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
    QPixmap m_pixmap;
};

} // namespace rlc
