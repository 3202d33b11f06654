/*
 * Provides the appearance and behaviour the windows' controls share, from the font and sunken
 * borders to labels, a wrapping button, a picture box and the message box. A fault's text goes
 * from ReportFault to ReportMessage, and the presenter set during static initialisation shows it
 * in a modal box from MakeFaultBox, which first cuts it to size with FitText. MakeSunkenPicture
 * and DrawFocusFrame belong together: the first sets a border two pixels wide, and the second
 * draws on its inner line.
 */
#include "widgets/controls.h"

#include "core/fault.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QStringList>
#include <QSvgRenderer>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTranslator>

#include <algorithm>
#include <utility>

namespace rlc {

namespace {

// The fault box's title, translated in the context rlc::Controls.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::Controls)
};

constexpr double kFontPoints = 8.25;
constexpr int kButtonTextMargin = 4; // keeps wrapped captions off the bevel

// The message, cut after `maxLines` lines at `width` with "…" where longer; a word wider than `width` gets invisible
// break opportunities where it must break, so that the label's soft word wrap, at least as wide, takes no more lines.
QString FitText(const QString& message, const QFont& font, int width, int maxLines)
{
    // Each paragraph is laid out on its own and its newline put back, while `lines` counts across
    // all of them.
    const QStringList paragraphs = message.split(QLatin1Char('\n'));
    QString fitted;
    int lines = 0;
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        if (p > 0)
            fitted += QLatin1Char('\n');
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
        layout.beginLayout();
        bool empty = true;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            empty = false;
            const qsizetype end = line.textStart() + line.textLength();
            const QString text = paragraph.mid(line.textStart(), line.textLength());
            // The cut happens only if text remains after the last allowed line. With two lines
            // allowed, "a\nb" comes back whole, and "a\nb\nc" becomes "a\nb…".
            if (++lines == maxLines && (end < paragraph.size() || p + 1 < paragraphs.size())) {
                layout.endLayout();
                // The ellipsis is added before eliding, so it shows even when the line itself
                // fits; eliding then shortens the line if the extra character makes it too wide.
                return fitted + QFontMetrics(font).elidedText(text + QChar(0x2026), Qt::ElideRight, width);
            }
            fitted += text;
            breaks.setPosition(end);
            if (end < paragraph.size() && !breaks.isAtBoundary())
                fitted += QChar(0x200B); // zero width space
        }
        layout.endLayout();
        // A paragraph that yields no line still takes up one of the allowed lines.
        if (empty && ++lines == maxLines && p + 1 < paragraphs.size())
            return fitted + QChar(0x2026);
    }
    return fitted;
}


} // namespace

QFont ControlFont()
{
    // Chosen once, at the first call, which must come after the application object exists because
    // the font database needs it. The first installed candidate wins.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* candidate : {"MS Sans Serif", "Liberation Sans", "DejaVu Sans"})
            if (families.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive))
                return QString::fromLatin1(candidate);
        return QStringLiteral("Sans Serif");
    }();
    QFont font(family);
    font.setPointSizeF(kFontPoints);
    font.setBold(true);
    return font;
}

void MakeSunkenPicture(QFrame& frame)
{
    frame.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame.setLineWidth(2);
    frame.setFocusPolicy(Qt::StrongFocus);
}

void DrawFocusFrame(const QFrame& frame, QPainter& painter)
{
    // Shown once the keyboard moves the focus, as the style shows it on buttons and fields.
    if (!frame.hasFocus() || !frame.window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    painter.save();
    // PictureBox paints with the clip set to its contents, which would hide a frame drawn on the
    // border.
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 makes a cosmetic pen, one device pixel wide whatever the painter's scale.
    painter.setPen(QPen(frame.palette().color(QPalette::Highlight), 0.0));
    painter.setBrush(Qt::NoBrush);
    // On the inner line of the sunken border, so that nothing of the picture itself is covered.
    const QRect inside = frame.contentsRect();
    // An outline reaches one pixel past its rectangle's width and height, so only the top left
    // corner moves. Contents covering x 2 to 101 give lines at x 1 and 102, both on the border.
    painter.drawRect(inside.adjusted(-1, -1, 0, 0));
    painter.restore();
}

QIcon WindowIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icon_16.xpm"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icon_32.xpm"), QSize(32, 32));
    return icon;
}

QLabel* MakeNoteLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    // Characters that look like markup are shown as they are instead of being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* MakeStaleNoteLabel(const char* name, QWidget* parent)
{
    QLabel* label = MakeNoteLabel(name, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(160, 0, 0));
    label->setPalette(palette);
    return label;
}

std::unique_ptr<QMessageBox> MakeFaultBox(QWidget* parent, const QString& message)
{
    // The text starts empty because fitting it needs the font of the label inside the box.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, Tr::tr("Circuito RLC serie"), QString(),
                                             QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    // Found by the object name Qt gives the label internally; if there is none, the box's own font
    // is measured instead.
    const QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QFont font = label ? label->font() : box->font();
    // Narrower than the label Qt sizes for itself, so its soft wrap takes no more lines; the other half of the height is
    // the box's own.
    const int width = std::clamp(available.width() / 2 - 100, 120, 400);
    // On the 640 by 480 fallback the width is 640 / 2 - 100 = 220, and a line spacing of 16 allows
    // 480 / 2 / 16 = 15 lines. At least one line is kept, which FitText needs for its count to
    // meet the limit.
    const int maxLines = std::max(1, available.height() / 2 / QFontMetrics(font).lineSpacing());
    box->setText(FitText(message, font, width, maxLines));
    return box;
}

void ReportFault(QWidget* parent, const Fault& fault) { ReportMessage(parent, QString::fromUtf8(fault.what())); }

// Linked in with the windows, the message box shows every message that no reporter takes.
[[maybe_unused]] const MessagePresenter g_presenterBefore =
    SetMessagePresenter([](QWidget* parent, const QString& message) { MakeFaultBox(parent, message)->exec(); });

WrappingButton::WrappingButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    // In a dialog, Qt makes push buttons auto-default, and Enter could then press one while the
    // user is typing in a field.
    setAutoDefault(false);
    setDefault(false);
}

void WrappingButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The caption is taken out of the option so that the style draws only the bevel, and the
    // wrapped text is painted separately below.
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    QRect textRect = rect().adjusted(kButtonTextMargin, kButtonTextMargin, -kButtonTextMargin, -kButtonTextMargin);
    // The style's own shift moves the caption along with the pressed bevel.
    if (isDown())
        textRect.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    painter.setPen(palette().color(QPalette::ButtonText));
    // Measured with the same rectangle and flags as the drawing, so the focus rectangle surrounds
    // the lines as they actually wrap.
    const QRect drawn = painter.boundingRect(textRect, Qt::AlignCenter | Qt::TextWordWrap, caption);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, caption);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = drawn.adjusted(-2, -1, 2, 1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

PictureBox::PictureBox(const QString& path, QWidget* parent)
    : QFrame(parent), m_path(path)
{
    MakeSunkenPicture(*this);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const qreal ratio = devicePixelRatioF();
    // The rendered picture is kept between paints and made again when the pixel ratio changes, as
    // when the window moves to another screen.
    if (m_pixmap.isNull() || m_pixmap.devicePixelRatio() != ratio) {
        QSvgRenderer renderer(m_path);
        const QSize size = renderer.defaultSize();
        // A 200 by 100 picture at ratio 1.5 gets 300 by 150 device pixels. Setting the ratio on
        // the pixmap before painting lets the renderer keep working in logical units.
        m_pixmap = QPixmap(size * ratio);
        m_pixmap.setDevicePixelRatio(ratio);
        m_pixmap.fill(Qt::transparent);
        QPainter pixmapPainter(&m_pixmap);
        renderer.render(&pixmapPainter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.drawPixmap(contentsRect().topLeft(), m_pixmap);
    // Comes last so that the picture cannot cover it.
    DrawFocusFrame(*this, painter);
}

} // namespace rlc
