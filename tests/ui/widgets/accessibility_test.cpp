/*
 * Checks what a screen reader and a keyboard user get from the main window and the plot window:
 * roles, names, descriptions, values, change events, the plot's keyboard cursor and the visible
 * focus. Accessibility is switched on once for the run, and an update handler files reported texts
 * in a shared list that tests clear before the step they measure. Each test starts with a fresh
 * state and main window, and its windows are deleted before the next one. Tests act through clicks
 * and keys, then compare the accessible interface with what the widgets show or paint.
 */
#include "core/circuit_parameters.h"
#include "view/field_table.h"
#include "windows/main_window.h"
#include "windows/plot_window.h"
#include "simulation/simulation_state.h"
#include "plot/plot_area.h"
#include "widgets/spoken_text.h"
#include "plot/trace.h"
#include "window_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

using rlc::testing_support::FaultRecorder;
using rlc::testing_support::ProcessDeferredDeletes;

// QTest columns need a type known to QVariant. The declaration specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QAccessible::Role)

namespace {

// The alpha byte is FF because a pixel read from a Format_RGB32 image comes back opaque, so the
// whole value can be compared at once.
constexpr QRgb kCursorColour = 0xFF0000A0;
constexpr int kEdge = 100000; // an offset that stands for the edge the cursor stops at

// The object pointer serves as an identity to compare with and is not dereferenced, so an entry
// does no harm once its widget is gone.
struct ValueEvent {
    QObject* object;
    QString value;
};

// The update handler is a plain function without a context argument, so its record has to be
// reachable from outside the test class.
std::vector<ValueEvent>& ValueEvents()
{
    static std::vector<ValueEvent> events;
    return events;
}

// The text each object reported last, kept across ValueEvents().clear() and forgotten with the window.
std::map<QObject*, QString>& LastTexts()
{
    static std::map<QObject*, QString> texts;
    return texts;
}

// Records each new text an object reports; the desktop's bridge carries text changes, not a value that is a text.
void RecordEvent(QAccessibleEvent* event)
{
    // The event type decides which cast is valid; events of other types are dropped before
    // anything is stored.
    QString value;
    if (event->type() == QAccessible::TextUpdated)
        value = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
    else if (event->type() == QAccessible::TextInserted)
        value = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
    else
        return;
    // A selectable label's text control reports its text again, later, when it lays it out: that tells nothing new.
    const auto [last, first] = LastTexts().try_emplace(event->object(), value);
    // try_emplace leaves an existing entry as it is, so last still holds the previous text here.
    // An object reporting A, A, B, A is recorded as A, B, A: a repeat is dropped, a return to an
    // older text is not.
    if (!first && last->second == value)
        return;
    last->second = value;
    ValueEvents().push_back({event->object(), value});
}

// Ends the run when there is no interface, so callers can use the result without a null check.
// Qt's accessibility cache owns the interface: a caller may hold the pointer while the object
// lives but must not delete it.
QAccessibleInterface* Interface(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}

QString Text(QObject* object, QAccessible::Text kind) { return Interface(object)->text(kind); }

// The text a reader reads through the object's text interface.
QString ReadText(QObject* object)
{
    // A separate channel from the Value text: a widget can offer one without the other, so tests
    // compare both.
    QAccessibleTextInterface* text = Interface(object)->textInterface();
    if (!text)
        qFatal("no text interface for %s", qPrintable(object->objectName()));
    return text->text(0, text->characterCount());
}

// Texts come in the order they were reported since the last clear; an object that reported nothing
// gives an empty list.
QStringList ValuesSentBy(QObject* object)
{
    QStringList values;
    for (const ValueEvent& event : ValueEvents())
        if (event.object == object)
            values.append(event.value);
    return values;
}

// Key presses, each with its modifiers, in the order they are typed.
using KeySequence = QList<QPair<Qt::Key, Qt::KeyboardModifiers>>;

} // namespace

// KeySequence is declared inside the unnamed namespace, so this has to follow its closing brace.
Q_DECLARE_METATYPE(KeySequence)

class AccessibilityTest : public QObject {
    Q_OBJECT

private:
    // Declared before the form that is built from it, so it is destroyed after the form.
    rlc::SimulationState m_state;
    std::unique_ptr<rlc::MainWindow> m_form;

    // Searches the main window alone. The plot window uses some of the same object names, such as
    // Picture1 and Command1, so its children are looked up through Plot()->findChild instead.
    template <class T = QWidget>
    T* Control(const char* name)
    {
        return rlc::testing_support::Control<T>(*m_form, name);
    }

    // Null while no plot window exists; cleanup and the Escape tests rely on that.
    rlc::PlotWindow* Plot() { return rlc::PlotWindow::Instance(); }

    // Opens the plot through the main window's button, as a user would. A window that does not
    // become active causes just a warning here, so tests that depend on focus check it themselves.
    // The area belongs to the plot window and must not be used after that window closes.
    rlc::PlotArea* ShowSteadyState()
    {
        QTest::mouseClick(Control<QPushButton>("Command2"), Qt::LeftButton);
        if (!QTest::qWaitForWindowActive(Plot()))
            qWarning("the plot window did not become active");
        return Plot()->plotArea();
    }

    // The pixel inside the border where the cursor starts: half way across, half way from the zero axis to the top.
    static QPoint CursorStart(const rlc::PlotArea& area)
    {
        // For an area of 977 by 585 pixels this gives column 488 and row 146, the numbers
        // keysReadLikeThePointer checks before it types.
        const QPointF start = rlc::UserToPixel({50.0, 75.0}, area.plotGeometry());
        return {int(std::floor(start.x())), int(std::floor(start.y()))};
    }

    // Sent to the area itself: the tooltip window shown at the cursor would take a pointer routed by position.
    static QString PointerReadout(rlc::PlotArea& area, QPoint pixel)
    {
        // The pixel counts from inside the border, while a mouse event counts from the widget's
        // corner, so the border's offset is added. sendEvent returns after the event is handled,
        // so the tool tip read next belongs to this position.
        const QPointF position = area.contentsRect().topLeft() + pixel;
        QMouseEvent move(QEvent::MouseMove, position, area.mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&area, &move);
        return area.toolTip();
    }

private slots:
    void initTestCase()
    {
        // Usually an assistive tool makes the platform switch accessibility on. A test run has
        // none, so it is forced through Qt's private platform interface.
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QAccessible::installUpdateHandler(RecordEvent);
        QVERIFY(QAccessible::isActive());
    }

    void init()
    {
        // The state goes back to its defaults before the window is built from it, so values left
        // by an earlier test do not reach this one.
        m_state = rlc::SimulationState{};
        m_form = std::make_unique<rlc::MainWindow>(m_state);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // Cleared after the window is up, so texts reported while it was built do not count. The
        // last texts must go too: a new widget may get the address of a deleted one, and a stale
        // entry could then swallow its first event.
        ValueEvents().clear();
        LastTexts().clear();
    }

    void cleanup()
    {
        // The plot window goes first, then the main window. Closing may leave the deletion to the
        // event loop, so the pending deletions are run here, or the next test could find the old
        // plot window through Plot().
        if (Plot())
            Plot()->close();
        m_form.reset();
        ProcessDeferredDeletes();
    }

    void mainWindowControls_data()
    {
        // The row name doubles as the object name of the control under test. An empty description
        // means that none may be present, and an empty buddy skips the checks made for input
        // fields.
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("descriptionStart");
        QTest::addColumn<QString>("buddy");
        const auto field = [](const char* control, const char* name, const char* label) {
            QTest::newRow(control) << QAccessible::EditableText << QString::fromUtf8(name) << QString()
                                   << QString::fromLatin1(label);
        };
        field("Text1", "E [V]", "Label1");
        field("Text2", "R [ohm]", "Label2");
        field("Text3", "C [F]", "Label3");
        field("Text6", "L [H]", "Label6");
        field("Text7", "f [Hz]", "Label7");
        field("Text4", "N, Numero campioni", "Label4");
        field("Text8", "NP, Numero periodi visualizzati", "Label11");
        const auto other = [](const char* control, QAccessible::Role role, const char* name, const char* description) {
            QTest::newRow(control) << role << QString::fromUtf8(name) << QString::fromUtf8(description) << QString();
        };
        other("Label12", QAccessible::StaticText, "iserie di picco [A]", "");
        other("Label9", QAccessible::StaticText, "fris [Hz]", "");
        other("Label5", QAccessible::StaticText, "Qris", "");
        other("Picture3", QAccessible::Graphic, "iserie di picco ≅ (2/π) · E · (1/R)",
              "Formula: la corrente iserie di picco");
        other("Picture2", QAccessible::Graphic, "fris = 1 / (2 π √(L C))",
              "Formula: la frequenza di risonanza fris");
        other("Picture4", QAccessible::Graphic, "Qris = 2 π · fris · L / R", "Formula: il fattore di merito Qris");
        other("Picture1", QAccessible::Graphic, "Schema del circuito RLC serie e forma d'onda e(t)",
              "In alto il circuito: un generatore di onda quadra e(t)");
        // Names are compared exactly, including the blanks at the end of a caption or inside its
        // quotes.
        other("Command1", QAccessible::Button, "calcola valori ", "");
        other("Command2", QAccessible::Button, "grafico di \"iserie\" a regime", "");
        other("Command3", QAccessible::Button, "grafico \"iserie \" con transitorio iniziale", "");
        other("Label13", QAccessible::StaticText, "iserie di picco", ""); // the plain labels keep Qt's own naming
    }

    void mainWindowControls()
    {
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, descriptionStart);
        QFETCH(QString, buddy);
        QWidget* control = Control(QTest::currentDataTag());
        QAccessibleInterface* iface = Interface(control);
        QCOMPARE(iface->role(), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        const QString description = iface->text(QAccessible::Description);
        // A description must go on for more than 10 characters past the expected start, so a bare
        // heading without an explanation fails.
        if (descriptionStart.isEmpty())
            QCOMPARE(description, QString());
        else
            QVERIFY2(description.startsWith(descriptionStart) && description.size() > descriptionStart.size() + 10,
                     qPrintable(description));
        // Rows with a buddy are the line edits, which makes the cast to QLineEdit below valid. The
        // label's text must hold no ampersand, which Qt would take as a shortcut mark in a label
        // that has a buddy.
        if (!buddy.isEmpty()) {
            auto* label = Control<QLabel>(qPrintable(buddy));
            QCOMPARE(label->buddy(), control);
            QVERIFY(!label->text().contains(QLatin1Char('&')));
            QCOMPARE(iface->text(QAccessible::Value), static_cast<QLineEdit*>(control)->text());
        }
    }

    void windowsAreFrames()
    {
        QCOMPARE(Interface(m_form.get())->role(), QAccessible::Window);
        QCOMPARE(Text(m_form.get(), QAccessible::Name), QStringLiteral("Circuito RLC serie"));
        ShowSteadyState();
        QCOMPARE(Interface(Plot())->role(), QAccessible::Window);
        QCOMPARE(Text(Plot(), QAccessible::Name), QStringLiteral("Corrente in funzione del tempo"));
        // The role is checked on a label inside the plot window, so the lookup starts there and
        // not in the main window.
        QCOMPARE(Interface(Plot()->findChild<QLabel*>(QStringLiteral("Label1")))->role(), QAccessible::StaticText);
    }

    void circuitPictureIsToldInWords()
    {
        const QString description = Text(Control("Picture1"), QAccessible::Description);
        // Parts are searched one at a time, so a failure names the missing one and the wording
        // around them stays free to change.
        for (const char* part : {"e(t)", "condensatore C", "induttore L", "resistore R", "in serie", "iserie",
                                 "da 0 a T/2", "zero da T/2 a T"})
            QVERIFY2(description.contains(QString::fromUtf8(part)), part);
    }

    void resultsAreReadAsValues()
    {
        // Before the first calculation a result must read as empty through both channels, rather
        // than as its name or a placeholder.
        for (const char* result : {"Label12", "Label9", "Label5"}) {
            QCOMPARE(Text(Control(result), QAccessible::Value), QString());
            QCOMPARE(ReadText(Control(result)), QString());
        }
        QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(Text(Control("Label12"), QAccessible::Value), QStringLiteral("2.61E-01"));
        QCOMPARE(Text(Control("Label5"), QAccessible::Value), QStringLiteral("4.00E+00"));
        // The shown text is the reference: value, text interface and the single event must agree
        // with it, while the name stays the quantity's name and does not turn into the number.
        for (const char* result : {"Label12", "Label9", "Label5"}) {
            const QString shown = Control<QLabel>(result)->text();
            QVERIFY(!shown.isEmpty());
            QCOMPARE(Text(Control(result), QAccessible::Value), shown);
            QCOMPARE(ReadText(Control(result)), shown);
            QCOMPARE(ValuesSentBy(Control(result)), QStringList{shown});
            QCOMPARE(Text(Control(result), QAccessible::Name), Control(result)->accessibleName());
        }
    }

    void onlyAChangedResultSendsAnEvent()
    {
        QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);
        // The first click fills the empty results and reports them; clearing the list afterwards
        // leaves the second click alone to be measured.
        ValueEvents().clear();
        QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);
        QVERIFY(ValueEvents().empty()); // the same results again change nothing a reader should announce
        // Qris has R in its denominator, so it falls from 4.00E+00 to 2.00E+00 at R = 50. The peak
        // current depends on R as well, while fris is made of L and C alone.
        Control<QLineEdit>("Text2")->setText(QStringLiteral("50"));
        QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(ValuesSentBy(Control("Label12")), QStringList{Control<QLabel>("Label12")->text()});
        QCOMPARE(ValuesSentBy(Control("Label5")), QStringList{QStringLiteral("2.00E+00")});
        QVERIFY(ValuesSentBy(Control("Label9")).isEmpty()); // R does not move fris
    }

    void failedCommandSendsNoEvent()
    {
        // Has to exist before the click, so that the message raised by f = 0 is collected and can
        // be counted.
        FaultRecorder faults;
        Control<QLineEdit>("Text7")->setText(QStringLiteral("0"));
        QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(faults.messages().size(), 1);
        for (const char* result : {"Label12", "Label9", "Label5"})
            QVERIFY(ValuesSentBy(Control(result)).isEmpty());
    }

    void plotArea()
    {
        // Loads the window without drawing, the one way here to see the description of an empty
        // plot. The interface taken now is read again after each drawing, so it has to answer from
        // the current state and not from a copy made at its creation.
        rlc::PlotArea* area = rlc::PlotWindow::Load()->plotArea();
        QAccessibleInterface* iface = Interface(area);
        QCOMPARE(iface->role(), QAccessible::Chart);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Grafico della corrente iserie in funzione del tempo"));
        QVERIFY(iface->text(QAccessible::Description).startsWith(QStringLiteral("Nessuna forma d'onda disegnata.")));
        QVERIFY(iface->state().focusable);
        QCOMPARE(iface->text(QAccessible::Value), QString());

        ShowSteadyState();
        const QString description = iface->text(QAccessible::Description);
        QVERIFY2(description.startsWith(QStringLiteral(
                     "Forme d'onda a regime: la corrente iserie, in rosso, in funzione del tempo su 10 periodi")),
                 qPrintable(description));
        for (const char* part : {"corrente zero", "tacche", "frecce", "cursore"})
            QVERIFY2(description.contains(QString::fromUtf8(part)), part);
        // The second command is given while the plot window is still open; the same area must then
        // describe the new drawing.
        QTest::mouseClick(Control<QPushButton>("Command3"), Qt::LeftButton);
        QVERIFY(iface->text(QAccessible::Description)
                    .startsWith(QStringLiteral("Forme d'onda con transitorio iniziale: ")));
    }

    void keysReadLikeThePointer_data()
    {
        QTest::addColumn<KeySequence>("keys");
        QTest::addColumn<QPoint>("offset"); // from the start, in pixels; ±kEdge for the edges
        const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
        QTest::newRow("right by one column each")
            << KeySequence{{Qt::Key_Right, none}, {Qt::Key_Right, none}} << QPoint(2, 0);
        // A tenth of 977 columns is 97 whole pixels, and a tenth of 585 rows is 58.
        QTest::newRow("shift moves a tenth of the width") << KeySequence{{Qt::Key_Right, shift}} << QPoint(97, 0);
        QTest::newRow("left stops at the left edge")
            << KeySequence{{Qt::Key_Home, none}, {Qt::Key_Left, none}, {Qt::Key_Left, shift}} << QPoint(-kEdge, 0);
        QTest::newRow("end reaches the right edge") << KeySequence{{Qt::Key_End, none}} << QPoint(kEdge, 0);
        QTest::newRow("right stops at the right edge")
            << KeySequence{{Qt::Key_End, none}, {Qt::Key_Right, shift}} << QPoint(kEdge, 0);
        QTest::newRow("home goes back to the left edge")
            << KeySequence{{Qt::Key_Right, shift}, {Qt::Key_Right, none}, {Qt::Key_Home, none}} << QPoint(-kEdge, 0);
        // Rows count downwards, so up is negative: two steps up and one down leave -1.
        QTest::newRow("up and down by one row")
            << KeySequence{{Qt::Key_Up, none}, {Qt::Key_Up, none}, {Qt::Key_Down, none}} << QPoint(0, -1);
        QTest::newRow("shift up a tenth of the height, above the axis")
            << KeySequence{{Qt::Key_Right, shift}, {Qt::Key_Up, shift}} << QPoint(97, -58);
        // From row 146, seven steps of 58 reach row 552, still inside the area; the eighth would
        // reach 610 and has to stop at the last row, 584.
        QTest::newRow("down stops at the bottom edge")
            << KeySequence{{Qt::Key_Down, shift}, {Qt::Key_Down, shift}, {Qt::Key_Down, shift}, {Qt::Key_Down, shift},
                           {Qt::Key_Down, shift}, {Qt::Key_Down, shift}, {Qt::Key_Down, shift}, {Qt::Key_Down, shift}}
            << QPoint(0, kEdge);
    }

    void keysReadLikeThePointer()
    {
        QFETCH(KeySequence, keys);
        QFETCH(QPoint, offset);
        rlc::PlotArea* area = ShowSteadyState();
        // The offsets in the data hold for this size alone, so size, focus and start are checked
        // before any key is sent. The cursor has a position already but stays hidden until the
        // first key.
        QCOMPARE(area->contentsRect().size(), QSize(977, 585));
        QCOMPARE(QApplication::focusWidget(), area);
        const QPoint start = CursorStart(*area);
        QCOMPARE(start, QPoint(488, 146));
        QVERIFY(!area->cursorShown());
        QStringList keyTexts;
        std::vector<QPoint> pixels;
        for (const auto& [key, modifiers] : keys) {
            QTest::keyClick(area, key, modifiers);
            QVERIFY(area->cursorShown());
            keyTexts.append(area->toolTip());
            pixels.push_back(area->cursor());
            // The spoken value is derived from the tool tip's text, so eye and ear get the same
            // reading at each step, not just at the end of the sequence.
            QCOMPARE(Text(area, QAccessible::Value), rlc::SpokenReadout(area->toolTip()));
            QCOMPARE(ReadText(area), Text(area, QAccessible::Value));
            QCOMPARE(QToolTip::text(), area->toolTip());
        }
        // An edge offset gives the first or last pixel, and other offsets add to the start: 488 +
        // 97 = 585 across, 146 - 58 = 88 down, and kEdge on the height gives 584.
        const auto along = [](int by, int from, int size) {
            return by >= kEdge ? size - 1 : by <= -kEdge ? 0 : from + by;
        };
        const QPoint expected(along(offset.x(), start.x(), area->contentsRect().width()),
                              along(offset.y(), start.y(), area->contentsRect().height()));
        QCOMPARE(area->cursor(), expected);
        // The pointer replays the visited pixels after the typing is over, because its moves
        // overwrite the tool tip that the loop above reads.
        for (std::size_t k = 0; k < pixels.size(); ++k) {
            QVERIFY(!keyTexts[qsizetype(k)].isEmpty());
            QCOMPARE(PointerReadout(*area, pixels[k]), keyTexts[qsizetype(k)]);
        }
    }

    void cursorReadsTheEdgesOfTheGraph()
    {
        rlc::PlotArea* area = ShowSteadyState();
        QTest::keyClick(area, Qt::Key_Home); // half way from the zero axis to the top
        // The spoken form turns 0.16A into 160 milliampere, and usec into a full word.
        QCOMPARE(area->toolTip(), QStringLiteral("t= 0.00usec ; iserie(t) = 0.16A"));
        QCOMPARE(ReadText(area), QStringLiteral("t = 0.00 microsecondi; iserie(t) = 160 milliampere"));
        QTest::keyClick(area, Qt::Key_End);
        QCOMPARE(area->toolTip(), QStringLiteral("t= 62893.08usec ; iserie(t) = 0.16A")); // 10 periods of 1/159 s
        // Two steps of 58 go from row 146 to row 262, 30 rows above the axis at row 292. At about
        // 0.163 A for 146 rows that is 0.033 A, shown as 0.03; the speech follows the rounded text
        // and says 30, not 33.
        for (int k = 0; k < 2; ++k)
            QTest::keyClick(area, Qt::Key_Down, Qt::ShiftModifier); // about 5 units above the axis
        QCOMPARE(area->toolTip(), QStringLiteral("t= 62893.08usec ; iserie(t) = 0.03A"));
        QCOMPARE(ReadText(area), QStringLiteral("t = 62893.08 microsecondi; iserie(t) = 30 milliampere"));
        // Two more steps reach row 378, 86 rows below the axis, where the current is about -0.096
        // A and rounds to -0.10.
        for (int k = 0; k < 2; ++k)
            QTest::keyClick(area, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(area->toolTip(), QStringLiteral("t= 62893.08usec ; iserie(t) = -0.10A"));
        QCOMPARE(Text(area, QAccessible::Value),
                 QStringLiteral("t = 62893.08 microsecondi; iserie(t) = -100 milliampere"));
    }

    void cursorMovesSendTheReadoutToAReader()
    {
        rlc::PlotArea* area = ShowSteadyState();
        // Drops what was reported while the plot opened, so the counts below stand for cursor
        // moves alone.
        ValueEvents().clear();
        QTest::keyClick(area, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(area, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(ValuesSentBy(area).size(), 2);
        QCOMPARE(ValuesSentBy(area).back(), Text(area, QAccessible::Value));
        QVERIFY(ValuesSentBy(area).back().contains(QStringLiteral(" microsecondi; iserie(t) = ")));
        QTest::keyClick(area, Qt::Key_Home);
        // Home twice adds one event to the two before, which makes three: the second press leaves
        // the cursor where it is.
        QTest::keyClick(area, Qt::Key_Home); // already there: nothing new to announce
        QCOMPARE(ValuesSentBy(area).size(), 3);
    }

    void cursorIsPaintedOverTheDrawing()
    {
        rlc::PlotArea* area = ShowSteadyState();
        const QImage drawing = area->image();
        // Grabs the widget as painted, cursor included, whereas image() returns the stored drawing
        // without it. The conversion to Format_RGB32 makes pixels comparable with kCursorColour.
        const auto cursorPixels = [area] {
            const QImage shown = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
            int count = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    count += shown.pixel(x, y) == kCursorColour;
            return count;
        };
        // Also shows that the drawing itself has no pixel of the cursor's colour, without which
        // the later counts would prove nothing.
        QCOMPARE(cursorPixels(), 0); // invisible until the first arrow key
        QTest::keyClick(area, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(area, Qt::Key_Up, Qt::ShiftModifier);
        QVERIFY(cursorPixels() > 100);
        QCOMPARE(area->image(), drawing); // never drawn into the retained drawing
        const QImage shown = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // cursor() counts from inside the border and the grabbed picture from the widget's corner,
        // hence the added offset. The sums take one image pixel per widget unit, as at a device
        // pixel ratio of 1.
        const QPoint at = area->contentsRect().topLeft() + area->cursor();
        int onColumn = 0, onRow = 0;
        for (int y = area->contentsRect().top(); y <= area->contentsRect().bottom(); ++y)
            onColumn += shown.pixel(at.x(), y) == kCursorColour;
        for (int x = area->contentsRect().left(); x <= area->contentsRect().right(); ++x)
            onRow += shown.pixel(x, at.y()) == kCursorColour;
        QVERIFY(onColumn > 100);
        QVERIFY(onRow > 100);
        // Away from the cursor's lines, two pixels wide on a halo a pixel wider either side, the drawing shows as it is:
        // the focus frame lies on the border.
        const auto onLine = [](int v, int line) { return v >= line - 1 && v <= line + 2; };
        // The stored drawing begins inside the border, so its pixel (0, 0) matches this corner of
        // the grabbed picture, and the corner is subtracted before the two are compared.
        const QPoint origin = area->contentsRect().topLeft();
        const QRect inner = area->contentsRect();
        int changed = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                if (!onLine(x, at.x()) && !onLine(y, at.y()))
                    changed += shown.pixel(x, y) != drawing.pixel(x - origin.x(), y - origin.y());
        QCOMPARE(changed, 0);
    }

    void plotShowsItsFocusOnceTheKeyboardIsUsed()
    {
        rlc::PlotArea* area = ShowSteadyState();
        // The area has the focus from the start but must not show it yet; otherwise the picture
        // taken now would differ from the one taken without focus.
        QVERIFY(area->hasFocus());
        const QImage opened = area->grab().toImage();
        area->clearFocus();
        QCOMPARE(area->grab().toImage(), opened); // the window opens looking as it always did
        area->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(area, Qt::Key_Home);
        const QImage focused = area->grab().toImage();
        // One pixel up and left of the contents lies on the border, where the focus frame is
        // painted. The same pixel in the first picture must have another colour, or the match
        // would say nothing about focus.
        const QPoint corner = area->contentsRect().topLeft() - QPoint(1, 1);
        QCOMPARE(QColor(focused.pixel(corner)), area->palette().color(QPalette::Highlight));
        QVERIFY(QColor(opened.pixel(corner)) != area->palette().color(QPalette::Highlight));
    }

    void escapeClosesThePlotWindow_data()
    {
        // Object names inside the plot window: the area that takes the arrow keys, and the button.
        QTest::addColumn<QString>("focus");
        QTest::newRow("on the plot area") << QStringLiteral("Picture1");
        QTest::newRow("on Esci") << QStringLiteral("Command1");
    }

    void escapeClosesThePlotWindow()
    {
        QFETCH(QString, focus);
        ShowSteadyState();
        auto* target = Plot()->findChild<QWidget*>(focus);
        // Escape must work wherever the focus is in the window, so the focus is placed and
        // confirmed before the key is sent.
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Escape);
        // The window counts as gone once its deferred deletion has run; before that Plot() may
        // still find it.
        ProcessDeferredDeletes();
        QVERIFY(!Plot());
        QVERIFY(m_form->isVisible());
    }

    void escapeOnTheMainWindowClosesNothing()
    {
        ShowSteadyState();
        // The plot window is active after it opens, so the main window has to be brought back
        // before the key goes to one of its fields.
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QTest::keyClick(Control("Text4"), Qt::Key_Escape);
        // Runs pending deletions here too, so a window closed by mistake would be gone by the time
        // the checks look for it.
        ProcessDeferredDeletes();
        QVERIFY(Plot());
        QVERIFY(m_form->isVisible());
    }

    void focusIsShown_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("onPlot");
        for (const rlc::ParameterField& field : rlc::kParameterFields)
            QTest::newRow(ObjectNameOf(field).data()) << QString::fromLatin1(ObjectNameOf(field)) << false;
        for (const char* name : {"Command1", "Command2", "Command3", "Picture1", "Picture2", "Picture3", "Picture4"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
        // Both windows have a Picture1 and a Command1, so the row name gets a prefix while the
        // column keeps the real object name.
        QTest::newRow("plot Picture1") << QStringLiteral("Picture1") << true;
        QTest::newRow("plot Command1") << QStringLiteral("Command1") << true;
    }

    void focusIsShown()
    {
        QFETCH(QString, control);
        QFETCH(bool, onPlot);
        QWidget* window = m_form.get();
        if (onPlot) {
            ShowSteadyState();
            window = Plot();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // from the first Tab on, the window shows its focus
        QWidget* widget = window->findChild<QWidget*>(control);
        // Another control of the same window, never the one under test: Picture1 and Command1
        // stand in for each other on the plot, Text1 and Text2 on the main window.
        QWidget* elsewhere = onPlot ? window->findChild<QWidget*>(control == QStringLiteral("Picture1")
                                                                      ? QStringLiteral("Command1")
                                                                      : QStringLiteral("Picture1"))
                                    : Control(control == QStringLiteral("Text1") ? "Text2" : "Text1");
        // The Tab above may have landed on the control under test, so the focus is moved away
        // before the first picture is taken.
        elsewhere->setFocus(Qt::OtherFocusReason);
        const QImage before = widget->grab().toImage();
        widget->setFocus(Qt::TabFocusReason);
        QVERIFY(widget->hasFocus());
        const QImage focused = widget->grab().toImage();
        elsewhere->setFocus(Qt::TabFocusReason);
        const QImage after = widget->grab().toImage();
        // Three pictures are needed: the focused one must differ from the first, and the last must
        // equal it again, so a focus mark that stays behind fails as surely as a missing one.
        QVERIFY(focused != before);
        QCOMPARE(after, before);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
