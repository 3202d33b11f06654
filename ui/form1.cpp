/*
 * Lays out a window from one table of controls and ties its text boxes, result labels and buttons
 * to work on a shared Module1 state. The constructor walks the table to create the widgets, walks
 * it again to link labels to text boxes by object name, then sets the Tab order from the rows'
 * indexes. Rows point at members of ParameterTexts and ResultTexts, and those pointers tell Texts,
 * SetTexts and ComputeValues which widget holds which value. A button click reads the fields
 * afresh and hands their texts to the command.
 */
#include "form1.h"

#include "accessibility.h"
#include "commands.h"
#include "controls.h"
#include "form2.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <vector>

namespace rlc {

namespace {

// A twip is 1/1440 inch, so the client area is about 9.76 by 5.95 inches; the constructor converts
// both sizes with Twips before resizing.
constexpr int kClientWidth = 14055;  // twips
constexpr int kClientHeight = 8565; // twips

// Label and Result both become a QLabel, but a Result is framed, selectable and refilled by
// ComputeValues. A new kind needs its own case in MakeControl, whose widget pointer would
// otherwise still be null when its name is set.
enum class Kind { Label, Result, TextBox, Button, Picture };
// None marks a row that is not connected. The click handler takes whatever is neither Compute nor
// SteadyState as Transient, so a further command needs its own branch there.
enum class Command { None, Compute, SteadyState, Transient };

// One control as the window lays it out: geometry in twips, tab index, caption or picture, and what it stands for.
struct ControlLayout {
    Kind kind;
    // Becomes the widget's object name, by which the buddy pass finds it, so it must be unique in
    // the table.
    const char* name;
    int left, top, width, height;
    // Compared only between widgets that accept the Tab key; the number a plain label or a result
    // carries has no effect.
    int tabIndex;
    // The caption of a label or button, or the resource path of a picture. A row with a `field`
    // ignores it.
    const char* text = "";
    const char* accessibleName = nullptr; // what a screen reader calls it, when not its caption
    const char* description = nullptr;    // a picture told in words
    const char* label = nullptr;          // a text box's label, the buddy that names it
    std::string ParameterTexts::* field = nullptr; // a text box's field, whose default text it opens with
    // The member whose text ComputeValues copies into this label; a row that sets it must be of
    // Kind::Result or Kind::Label, since the widget is cast to QLabel.
    std::string ResultTexts::* result = nullptr;
    Command command = Command::None;
};

// Entries are positional, so a button row passes five nullptr, for accessibleName, description,
// label, field and result, before it reaches its command. A member added to ControlLayout in the
// middle shifts every row that fills the later ones.
constexpr ControlLayout kControls[] = {
    {Kind::Label, "Label23", 315, 105, 13350, 645, 33,
     "Circuito risonante serie con Q non molto elevato, sottoposto ad un'onda quadra con DC = 50 % di ampiezza E. "
     "Se la frequenza dell'onda quadra è prossima a quella di risonanza la corrente nel circuito risulta con buona "
     "approssimazione sinusoidale e di ampiezza di picco circa uguale alla fondamentale di e(t)  diviso R "},
    {Kind::Label, "Label1", 945, 1050, 435, 225, 5, "E"},
    {Kind::TextBox, "Text1", 1470, 945, 1800, 435, 2, "", "E [V]", nullptr, "Label1", &ParameterTexts::E},
    {Kind::Label, "Label14", 3465, 1050, 330, 225, 24, "[V]"},
    {Kind::Label, "Label2", 945, 1575, 330, 225, 4, "R"},
    {Kind::TextBox, "Text2", 1470, 1470, 1800, 435, 1, "", "R [ohm]", nullptr, "Label2", &ParameterTexts::R},
    {Kind::Label, "Label15", 3465, 1575, 645, 225, 25, "[ohm]"},
    {Kind::Label, "Label3", 945, 1995, 225, 225, 9, "C"},
    {Kind::TextBox, "Text3", 1470, 1995, 1800, 330, 8, "", "C [F]", nullptr, "Label3", &ParameterTexts::C},
    {Kind::Label, "Label16", 3360, 1995, 330, 225, 26, "[F]"},
    {Kind::Label, "Label6", 945, 2415, 225, 225, 11, "L"},
    {Kind::TextBox, "Text6", 1470, 2415, 1800, 330, 10, "", "L [H]", nullptr, "Label6", &ParameterTexts::L},
    {Kind::Label, "Label17", 3360, 2415, 330, 225, 27, "[H]"},
    {Kind::Label, "Label7", 945, 2835, 120, 225, 13, "f"},
    {Kind::TextBox, "Text7", 1470, 2835, 1800, 330, 12, "", "f [Hz]", nullptr, "Label7", &ParameterTexts::f},
    {Kind::Label, "Label18", 3360, 2835, 435, 225, 28, "[Hz]"},
    {Kind::Label, "Label4", 1155, 3360, 225, 225, 3, "N"},
    {Kind::TextBox, "Text4", 1470, 3255, 1800, 330, 0, "", "N, Numero campioni", nullptr, "Label4", &ParameterTexts::N},
    {Kind::Label, "Label19", 3465, 3360, 1485, 225, 29, "Numero campioni"},
    {Kind::Label, "Label11", 945, 3780, 330, 225, 15, "NP"},
    {Kind::TextBox, "Text8", 1470, 3780, 1800, 330, 14,
     "", "NP, Numero periodi visualizzati", nullptr, "Label11", &ParameterTexts::NP},
    {Kind::Label, "Label20", 3465, 3780, 2745, 225, 30, "Numero periodi visualizzati"},
    {Kind::Button, "Command1", 5145, 1155, 1905, 855, 7,
     "calcola valori ", nullptr, nullptr, nullptr, nullptr, nullptr, Command::Compute},
    {Kind::Label, "Label13", 7140, 1260, 1275, 225, 17, "iserie di picco"},
    {Kind::Result, "Label12", 8610, 1155, 2115, 330, 16,
     "", "iserie di picco [A]", nullptr, nullptr, nullptr, &ResultTexts::iseriePicco},
    {Kind::Label, "Label22", 10815, 1155, 330, 225, 32, "[A]"},
    {Kind::Label, "Label10", 8085, 1680, 330, 225, 22, "fris"},
    {Kind::Result, "Label9", 8610, 1680, 2115, 330, 21, "", "fris [Hz]", nullptr, nullptr, nullptr, &ResultTexts::fris},
    {Kind::Label, "Label21", 10815, 1785, 435, 225, 31, "[Hz]"},
    {Kind::Label, "Label8", 7980, 2100, 435, 225, 20, "Qris"},
    {Kind::Result, "Label5", 8610, 2100, 2115, 330, 19, "", "Qris", nullptr, nullptr, nullptr, &ResultTexts::Qris},
    {Kind::Label, "Label24", 4305, 2520, 9465, 225, 34,
     "fris = frequenza di risonanza del circuito RLC ;  Qris = fattore di merito del circuito alla frequenza di "
     "risonanza"},
    {Kind::Picture, "Picture3", 11550, 1050, 2010, 645, 36,
     ":/formula_ipicco.svg", "iserie di picco ≅ (2/π) · E · (1/R)",
     "Formula: la corrente iserie di picco è circa uguale a due diviso pi greco, per E, per uno diviso R."},
    {Kind::Picture, "Picture1", 6405, 3675, 7050, 4635, 18,
     ":/circuit.svg", "Schema del circuito RLC serie e forma d'onda e(t)",
     "In alto il circuito: un generatore di onda quadra e(t), con una freccia verso l'alto, collegato in un'unica "
     "maglia a un condensatore C, un induttore L e un resistore R in serie; sul filo superiore una freccia indica la "
     "corrente iserie. In basso il grafico di e(t) in funzione di t: vale E da 0 a T/2, zero da T/2 a T, di nuovo E "
     "da T a 3T/2."},
    {Kind::Picture, "Picture2", 4305, 4200, 1485, 690, 35, ":/formula_fris.svg", "fris = 1 / (2 π √(L C))",
     "Formula: la frequenza di risonanza fris è uguale a uno diviso due pi greco per la radice quadrata di L per C."},
    {Kind::Picture, "Picture4", 4305, 5145, 1695, 690, 37, ":/formula_qris.svg", "Qris = 2 π · fris · L / R",
     "Formula: il fattore di merito Qris è uguale a due pi greco per fris per L, diviso R."},
    {Kind::Button, "Command3", 1470, 5355, 1905, 750, 23,
     "grafico \"iserie \" con transitorio iniziale", nullptr, nullptr, nullptr, nullptr, nullptr,
     Command::Transient},
    {Kind::Button, "Command2", 1470, 6510, 1905, 750, 6,
     "grafico di \"iserie\" a regime", nullptr, nullptr, nullptr, nullptr, nullptr,
     Command::SteadyState},
};

// Creates the widget of one row as a child of `parent`, which then owns it. The switch sets what
// differs between kinds; name, accessibility texts, font and geometry are set once for them all
// below it.
QWidget* MakeControl(const ControlLayout& control, const ParameterTexts& defaults, QWidget* parent)
{
    // For the row of Text1 `field` is &ParameterTexts::E, so the box opens with defaults.E and not
    // with the row's own empty text.
    const QString text =
        control.field ? QString::fromStdString(defaults.*control.field) : QString::fromUtf8(control.text);
    QWidget* widget = nullptr;
    switch (control.kind) {
    case Kind::Label:
    case Kind::Result: {
        auto* label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        // Keeps QLabel from guessing the format: a text that looks like markup is shown as it is
        // written.
        label->setTextFormat(Qt::PlainText);
        if (control.kind == Kind::Result) {
            MarkAsTextValue(*label, "text", QAccessible::StaticText);
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
            label->setLineWidth(1);
            // A child widget does not paint its own background by default, so without this the
            // white set below would not appear.
            label->setAutoFillBackground(true);
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, Qt::white);
            // Fixed together with the white background, since a desktop theme with light text
            // would leave the result unreadable on it.
            palette.setColor(QPalette::WindowText, Qt::black);
            label->setPalette(palette);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            label->setFocusPolicy(Qt::ClickFocus); // selectable, yet the Tab key still passes the results by
        }
        widget = label;
        break;
    }
    case Kind::TextBox: {
        auto* edit = new QLineEdit(text, parent);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        widget = edit;
        break;
    }
    case Kind::Button:
        widget = new WrappingButton(text, parent);
        break;
    case Kind::Picture:
        widget = new PictureBox(text, parent);
        break;
    }
    widget->setObjectName(QString::fromLatin1(control.name));
    if (control.accessibleName)
        widget->setAccessibleName(QString::fromUtf8(control.accessibleName));
    if (control.description)
        widget->setAccessibleDescription(QString::fromUtf8(control.description));
    widget->setFont(ControlFont());
    widget->setGeometry(Twips(QRect(control.left, control.top, control.width, control.height)));
    return widget;
}

} // namespace

// Builds the widgets in table order, but links buddies and Tab stops only when all of them exist,
// so moving a row does not break either.
Form1::Form1(Module1& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Circuito RLC serie"));
    setWindowIcon(WindowIcon());
    resize(Twips(kClientWidth), Twips(kClientHeight));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // Only the Window role changes, taking the palette's own Midlight, so the background still
    // follows the desktop's colours.
    palette.setColor(QPalette::Window, palette.color(QPalette::Midlight));
    setPalette(palette);

    InstallAccessibleInterfaces();
    const ParameterTexts defaults = DefaultTexts();
    std::vector<std::pair<int, QWidget*>> tabStops;
    for (const ControlLayout& control : kControls) {
        QWidget* widget = MakeControl(control, defaults, this);
        // Asks the widget itself instead of its kind, so labels and results, which refuse the Tab
        // key, drop out here.
        if (widget->focusPolicy() & Qt::TabFocus)
            tabStops.emplace_back(control.tabIndex, widget);
        // The cast is unchecked: a row with a `field` must be of Kind::TextBox, the kind for which
        // MakeControl creates a QLineEdit.
        if (control.field)
            m_fields.push_back({control.field, static_cast<QLineEdit*>(widget)});
        if (control.result)
            m_results.push_back({control.result, static_cast<QLabel*>(widget)});
        // The command is copied into the handler, which runs long after the loop has ended. Using
        // `this` as the context ends the connection with the window.
        if (control.command != Command::None)
            connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this, [this, command = control.command] {
                if (command == Command::Compute)
                    ComputeValues();
                else if (command == Command::SteadyState)
                    PlotSteadyState(m_state, Texts(), this);
                else
                    PlotWithTransient(m_state, Texts(), this);
            });
        // N also has tab index 0, so the keyboard starts at the first stop of the Tab order.
        if (control.field == &ParameterTexts::N)
            widget->setFocus();
    }
    // Both lookups are dereferenced or passed on without a check, so `label` must name a QLabel
    // row of this table. The buddy gives the text box its label for assistive technology.
    for (const ControlLayout& control : kControls)
        if (control.label)
            findChild<QLabel*>(QString::fromLatin1(control.label))
                ->setBuddy(findChild<QWidget*>(QString::fromLatin1(control.name)));
    // By the indexes in the table the Tab key goes from Text4 (0) to Text2 (1), Text1 (2),
    // Command2 (6), Command1 (7), Text3 (8) and so on, which differs from the order of creation.
    std::sort(tabStops.begin(), tabStops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // setTabOrder links one pair at a time, so the pairs must be chained from first to last. With
    // fewer than two stops the loop does nothing.
    for (std::size_t k = 1; k < tabStops.size(); ++k)
        setTabOrder(tabStops[k - 1].second, tabStops[k].second);
}

// Returns the texts as typed, without checking them; whoever receives them has to parse them and
// report what is wrong.
ParameterTexts Form1::Texts() const
{
    ParameterTexts texts;
    for (const auto& [field, edit] : m_fields)
        texts.*field = edit->text().toStdString();
    return texts;
}

// Overwrites every field, so a member left empty in `texts` empties its box.
void Form1::SetTexts(const ParameterTexts& texts)
{
    for (const auto& [field, edit] : m_fields)
        edit->setText(QString::fromStdString(texts.*field));
}

// When the computation returns false, the labels keep the results of the last successful one.
void Form1::ComputeValues()
{
    // The qualified name is needed: inside this method a plain ComputeValues would find the method
    // itself and not the function of the namespace.
    if (!::rlc::ComputeValues(m_state, Texts(), this))
        return;
    const ResultTexts texts = FormatResults(m_state);
    for (const auto& [result, label] : m_results) {
        const QString text = QString::fromStdString(texts.*result);
        // Only a result that changed is announced. By the formulas shown in the window fris does
        // not depend on R, so a new R alone gives a message for the peak and Qris and none for
        // fris.
        if (text == label->text())
            continue;
        label->setText(text);
        NotifyValueChanged(*label, text);
    }
}

} // namespace rlc
