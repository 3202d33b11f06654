/*
 * Supplies a bold font, a window icon, a sunken frame and Qt's Italian texts, reports errors, and
 * paints a button with a wrapped caption and a framed SVG picture. ReportFault passes its text to
 * ReportMessage, which calls the reporter set through SetFaultReporter or, with none set, opens a
 * message box. The font family and the picture's pixmap are kept after their first use.
 */
#include "controls.h"

#include "fault.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QSvgRenderer>
#include <QTranslator>

#include <utility>

namespace rlc {

namespace {

constexpr double kFontPoints = 8.25;
constexpr int kButtonTextMargin = 4; // keeps wrapped captions off the bevel

FaultReporter& CurrentReporter()
{
    // Starts empty, which ReportMessage takes as the sign to open the message box.
    static FaultReporter reporter;
    return reporter;
}

} // namespace

QFont ControlFont()
{
    // Looked up once, at the first call, which needs the application object to exist. The first
    // installed candidate wins: with Liberation Sans and DejaVu Sans present, it is Liberation
    // Sans.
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

bool InstallItalianQtTranslations()
{
    // The application owns the translator, which must outlive this call to stay in use; one that
    // fails to load is deleted at once.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void MakeSunkenPicture(QFrame& frame)
{
    frame.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame.setLineWidth(2);
    frame.setFocusPolicy(Qt::StrongFocus);
}

QIcon WindowIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icon_16.xpm"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icon_32.xpm"), QSize(32, 32));
    return icon;
}

FaultReporter SetFaultReporter(FaultReporter reporter)
{
    // Hands back the previous reporter, so a caller can restore it later.
    return std::exchange(CurrentReporter(), std::move(reporter));
}

void ReportFault(QWidget* parent, const Fault& fault) { ReportMessage(parent, QString::fromUtf8(fault.what())); }

void ReportMessage(QWidget* parent, const QString& message)
{
    if (CurrentReporter()) {
        CurrentReporter()(parent, message);
        return;
    }
    QMessageBox::critical(parent, QStringLiteral("Circuito RLC serie"), message);
}

WrappingButton::WrappingButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    // In a dialog a push button is auto-default unless told otherwise, and Enter pressed elsewhere
    // could click it.
    setAutoDefault(false);
    setDefault(false);
}

void WrappingButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // With the text out of the option, the caption is painted only once, wrapped, by the drawText
    // below.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    // An 80 by 40 button leaves 72 by 32 for the caption.
    QRect textRect = rect().adjusted(kButtonTextMargin, kButtonTextMargin, -kButtonTextMargin, -kButtonTextMargin);
    if (isDown())
        textRect.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    painter.setPen(palette().color(QPalette::ButtonText));
    const QRect drawn = painter.boundingRect(textRect, Qt::AlignCenter | Qt::TextWordWrap, caption);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, caption);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame hugs the wrapped text, not the button: text of 40 by 26 gets a frame of
        // 44 by 28.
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
    // Rendered again only when the screen's ratio changes. An SVG of 100 by 60 at ratio 1.5
    // becomes 150 by 90 pixels, still drawn as 100 by 60.
    if (m_pixmap.isNull() || m_pixmap.devicePixelRatio() != ratio) {
        QSvgRenderer renderer(m_path);
        const QSize size = renderer.defaultSize();
        m_pixmap = QPixmap(size * ratio);
        // Set before the painter opens, so that the renderer's rectangle is in logical units.
        m_pixmap.setDevicePixelRatio(ratio);
        m_pixmap.fill(Qt::transparent);
        QPainter pixmapPainter(&m_pixmap);
        renderer.render(&pixmapPainter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QPainter painter(this);
    // Keeps a picture larger than the contents from painting over the frame.
    painter.setClipRect(contentsRect());
    painter.drawPixmap(contentsRect().topLeft(), m_pixmap);
}

} // namespace rlc
