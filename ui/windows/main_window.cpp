/*
 * Lays out the main window from one table, kControls, and runs its commands on the seven field
 * texts. The constructor makes a widget for each row and files the text boxes, result boxes and
 * notes in lists keyed by pointers to members; Texts, SetTexts and ComputeValues then walk those
 * lists instead of naming widgets. A change in a text box is passed on through the shared
 * fieldChanges() object to the stale marks and the window's title. The command buttons go through
 * the automatic update's RunExclusive. Actions have to be on the window before the menu bar is
 * filled, because the constructor sorts them into the menus once, by their kMenuBarOnly property.
 */
#include "windows/main_window.h"
#include "view/field_table.h"

#include "study/title_notes_dialog.h"

#include "adjust/adjustments_window.h"
#include "adjust/auto_update.h"
#include "commands/commands.h"
#include "commands/stale_results.h"
#include "resonance/resonance_window.h"
#include "spectrum/spectrum_window.h"
#include "measurements/measurements_window.h"
#include "widgets/accessibility.h"
#include "widgets/controls.h"
#include "widgets/screen_placement.h"
#include "widgets/scrolling_client.h"
#include "widgets/window_menus.h"
#include "windows/plot_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace rlc {

namespace {

// Gives the free functions below a tr() that reads in the context "rlc::MainWindow". It has to be
// the same context as in the QT_TRANSLATE_NOOP marks of the table, or the lookup would miss the
// translations and show the Italian source text.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::MainWindow)
};

// A twip is 1/1440 of an inch, so at 96 pixels to the inch the client area is 937 by 571 pixels.
constexpr int kClientWidth = 14055;  // twips
constexpr int kClientHeight = 8565; // twips

// Decides which widget MakeControl builds. The constructor casts by it without a check: a row with
// a result or a note must be one of the two kinds made as a QLabel, and a row with a command must
// be a Button.
enum class Kind { Label, Result, TextBox, Button, Picture };
// None marks a row that runs nothing and gets no click handler. The handler tests Compute and
// SteadyState and takes whatever is left as Transient, so a fourth command needs a branch of its
// own there.
enum class Command { None, Compute, SteadyState, Transient };

// One control as the window lays it out: geometry in twips, tab index, caption or picture, and what it stands for.
// A text box is one of the seven fields, found by its object name, which give it its text and its accessible name.
struct ControlLayout {
    Kind kind;
    // Becomes the object name, by which FieldOf recognises a field and the constructor finds
    // labels and their buddies again; it must be unique in the table.
    const char* name;
    QRect twips; // left, top, width, height
    // Orders the controls that take the Tab key, whatever their place in the table; gaps do no
    // harm, as the indexes are sorted and then linked in pairs. The control with index 0 gets the
    // focus when the window is built.
    int tabIndex;
    // A caption to translate, or for a picture the resource path, which is used as it stands. A
    // text box ignores it and starts with its field's default text.
    const char* text = "";
    const char* accessibleName = nullptr; // what a screen reader calls it, when not its caption
    const char* description = nullptr;    // a picture told in words
    const char* label = nullptr;          // a text box's label, the buddy that names it
    // The member of ResultTexts this box shows, so that ComputeValues can fill the boxes in one
    // loop; null for a control that shows no result.
    std::string ResultTexts::* result = nullptr;
    QString ResultNotes::* note = nullptr; // a result's tooltip and accessible description
    Command command = Command::None;
};

// Captions, names and descriptions are marked for lupdate in the context that Tr::tr reads them in.
constexpr ControlLayout kControls[] = {
    {.kind = Kind::Label, .name = "Label23", .twips = {315, 105, 13350, 645}, .tabIndex = 33,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow",
         "Circuito risonante serie con Q non molto elevato, sottoposto ad un'onda quadra con DC = 50 % di "
         "ampiezza E. Se la frequenza dell'onda quadra è prossima a quella di risonanza la corrente nel circuito "
         "risulta con buona approssimazione sinusoidale e di ampiezza di picco circa uguale alla fondamentale di "
         "e(t)  diviso R ")},
    {.kind = Kind::Label, .name = "Label1", .twips = {945, 1050, 435, 225}, .tabIndex = 5,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "E")},
    {.kind = Kind::TextBox, .name = "Text1", .twips = {1470, 945, 1800, 435}, .tabIndex = 2, .label = "Label1"},
    {.kind = Kind::Label, .name = "Label14", .twips = {3465, 1050, 330, 225}, .tabIndex = 24,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "[V]")},
    {.kind = Kind::Label, .name = "Label2", .twips = {945, 1575, 330, 225}, .tabIndex = 4,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "R")},
    {.kind = Kind::TextBox, .name = "Text2", .twips = {1470, 1470, 1800, 435}, .tabIndex = 1, .label = "Label2"},
    {.kind = Kind::Label, .name = "Label15", .twips = {3465, 1575, 645, 225}, .tabIndex = 25,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "[ohm]")},
    {.kind = Kind::Label, .name = "Label3", .twips = {945, 1995, 225, 225}, .tabIndex = 9,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "C")},
    {.kind = Kind::TextBox, .name = "Text3", .twips = {1470, 1995, 1800, 330}, .tabIndex = 8, .label = "Label3"},
    {.kind = Kind::Label, .name = "Label16", .twips = {3360, 1995, 330, 225}, .tabIndex = 26,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "[F]")},
    {.kind = Kind::Label, .name = "Label6", .twips = {945, 2415, 225, 225}, .tabIndex = 11,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "L")},
    {.kind = Kind::TextBox, .name = "Text6", .twips = {1470, 2415, 1800, 330}, .tabIndex = 10, .label = "Label6"},
    {.kind = Kind::Label, .name = "Label17", .twips = {3360, 2415, 330, 225}, .tabIndex = 27,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "[H]")},
    {.kind = Kind::Label, .name = "Label7", .twips = {945, 2835, 120, 225}, .tabIndex = 13,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "f")},
    {.kind = Kind::TextBox, .name = "Text7", .twips = {1470, 2835, 1800, 330}, .tabIndex = 12, .label = "Label7"},
    {.kind = Kind::Label, .name = "Label18", .twips = {3360, 2835, 435, 225}, .tabIndex = 28,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "[Hz]")},
    {.kind = Kind::Label, .name = "Label4", .twips = {1155, 3360, 225, 225}, .tabIndex = 3,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "N")},
    {.kind = Kind::TextBox, .name = "Text4", .twips = {1470, 3255, 1800, 330}, .tabIndex = 0, .label = "Label4"},
    {.kind = Kind::Label, .name = "Label19", .twips = {3465, 3360, 1485, 225}, .tabIndex = 29,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "Numero campioni")},
    {.kind = Kind::Label, .name = "Label11", .twips = {945, 3780, 330, 225}, .tabIndex = 15,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "NP")},
    {.kind = Kind::TextBox, .name = "Text8", .twips = {1470, 3780, 1800, 330}, .tabIndex = 14, .label = "Label11"},
    {.kind = Kind::Label, .name = "Label20", .twips = {3465, 3780, 2745, 225}, .tabIndex = 30,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "Numero periodi visualizzati")},
    {.kind = Kind::Button, .name = "Command1", .twips = {5145, 1155, 1905, 855}, .tabIndex = 7,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "calcola valori "), .command = Command::Compute},
    {.kind = Kind::Label, .name = "Label13", .twips = {7140, 1260, 1275, 225}, .tabIndex = 17,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "iserie di picco")},
    {.kind = Kind::Result, .name = "Label12", .twips = {8610, 1155, 2115, 330}, .tabIndex = 16,
     .accessibleName = QT_TRANSLATE_NOOP("rlc::MainWindow", "iserie di picco [A]"),
     .result = &ResultTexts::iseriePicco,
     .note = &ResultNotes::iseriePicco},
    {.kind = Kind::Label, .name = "Label22", .twips = {10815, 1155, 330, 225}, .tabIndex = 32,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "[A]")},
    {.kind = Kind::Label, .name = "Label10", .twips = {8085, 1680, 330, 225}, .tabIndex = 22,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "fris")},
    {.kind = Kind::Result, .name = "Label9", .twips = {8610, 1680, 2115, 330}, .tabIndex = 21,
     .accessibleName = QT_TRANSLATE_NOOP("rlc::MainWindow", "fris [Hz]"), .result = &ResultTexts::fris,
     .note = &ResultNotes::fris},
    {.kind = Kind::Label, .name = "Label21", .twips = {10815, 1785, 435, 225}, .tabIndex = 31,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "[Hz]")},
    {.kind = Kind::Label, .name = "Label8", .twips = {7980, 2100, 435, 225}, .tabIndex = 20,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "Qris")},
    {.kind = Kind::Result, .name = "Label5", .twips = {8610, 2100, 2115, 330}, .tabIndex = 19,
     .accessibleName = QT_TRANSLATE_NOOP("rlc::MainWindow", "Qris"), .result = &ResultTexts::Qris,
     .note = &ResultNotes::Qris},
    {.kind = Kind::Label, .name = "Label24", .twips = {4305, 2520, 9465, 225}, .tabIndex = 34,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow",
         "fris = frequenza di risonanza del circuito RLC ;  Qris = fattore di merito del circuito alla "
         "frequenza di risonanza")},
    {.kind = Kind::Picture, .name = "Picture3", .twips = {11550, 1050, 2010, 645}, .tabIndex = 36,
     .text = ":/formula_ipicco.svg",
     .accessibleName = QT_TRANSLATE_NOOP("rlc::MainWindow", "iserie di picco ≅ (2/π) · E · (1/R)"),
     .description = QT_TRANSLATE_NOOP("rlc::MainWindow",
         "Formula: la corrente iserie di picco è circa uguale a due diviso pi greco, per E, per uno "
         "diviso R.")},
    {.kind = Kind::Picture, .name = "Picture1", .twips = {6405, 3675, 7050, 4635}, .tabIndex = 18,
     .text = ":/circuit.svg",
     .accessibleName = QT_TRANSLATE_NOOP("rlc::MainWindow", "Schema del circuito RLC serie e forma d'onda e(t)"),
     .description = QT_TRANSLATE_NOOP("rlc::MainWindow",
         "In alto il circuito: un generatore di onda quadra e(t), con una freccia verso l'alto, "
         "collegato in un'unica maglia a un condensatore C, un induttore L e un resistore R in serie; sul "
         "filo superiore una freccia indica la corrente iserie. In basso il grafico di e(t) in funzione "
         "di t: vale E da 0 a T/2, zero da T/2 a T, di nuovo E da T a 3T/2.")},
    {.kind = Kind::Picture, .name = "Picture2", .twips = {4305, 4200, 1485, 690}, .tabIndex = 35,
     .text = ":/formula_fris.svg",
     .accessibleName = QT_TRANSLATE_NOOP("rlc::MainWindow", "fris = 1 / (2 π √(L C))"),
     .description = QT_TRANSLATE_NOOP("rlc::MainWindow",
         "Formula: la frequenza di risonanza fris è uguale a uno diviso due pi greco per la radice "
         "quadrata di L per C.")},
    {.kind = Kind::Picture, .name = "Picture4", .twips = {4305, 5145, 1695, 690}, .tabIndex = 37,
     .text = ":/formula_qris.svg",
     .accessibleName = QT_TRANSLATE_NOOP("rlc::MainWindow", "Qris = 2 π · fris · L / R"),
     .description = QT_TRANSLATE_NOOP("rlc::MainWindow",
         "Formula: il fattore di merito Qris è uguale a due pi greco per fris per L, diviso R.")},
    {.kind = Kind::Button, .name = "Command3", .twips = {1470, 5355, 1905, 750}, .tabIndex = 23,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "grafico \"iserie \" con transitorio iniziale"),
     .command = Command::Transient},
    {.kind = Kind::Button, .name = "Command2", .twips = {1470, 6510, 1905, 750}, .tabIndex = 6,
     .text = QT_TRANSLATE_NOOP("rlc::MainWindow", "grafico di \"iserie\" a regime"), .command = Command::SteadyState},
};

// The field whose text box has the object name `name`, or null for any other control.
const ParameterField* FieldOf(std::string_view name)
{
    // Compares whole names, so "Label1" finds nothing although it stands beside the box "Text1".
    const auto field = std::find_if(kParameterFields.begin(), kParameterFields.end(),
                                    [name](const ParameterField& f) { return ObjectNameOf(f) == name; });
    // The pointer leads into kParameterFields itself, not to a copy; the callers take null to mean
    // that the control is no parameter field.
    return field == kParameterFields.end() ? nullptr : &*field;
}

// What a screen reader calls a field's text box: its label and unit, "E [V]", or for a count its label and meaning,
// which is the caption beside it and so translates with that caption.
QString FieldAccessibleName(const ParameterField& field)
{
    const QString name = QString::fromLatin1(field.name);
    // The temporary std::string gives tr() a null-terminated text and lives until the whole
    // expression has been evaluated, so the pointer from c_str() stays valid for the lookup.
    return field.unit.empty() ? Tr::tr("%1, %2").arg(name, Tr::tr(std::string(MeaningOf(field)).c_str()))
                              : Tr::tr("%1 [%2]").arg(name, QString::fromLatin1(field.unit));
}

// Chooses the text first, then the widget by kind, and last sets what the kinds have in common:
// object name, accessible texts, font and geometry. The widget belongs to `parent`, which deletes
// it. Connecting signals and filing the widget in the member lists is left to the constructor.
QWidget* MakeControl(const ControlLayout& control, const ParameterTexts& defaults, QWidget* parent)
{
    const ParameterField* field = FieldOf(control.name);
    // Three sources: a field starts with its default text, a picture takes its path untranslated,
    // and the rest take their caption through tr(). A path sent through tr() could be changed by a
    // translation and then name no resource.
    const QString text = field                         ? QString::fromStdString(defaults.*field->text)
                         : control.kind == Kind::Picture ? QString::fromUtf8(control.text)
                                                         : Tr::tr(control.text);
    QWidget* widget = nullptr;
    switch (control.kind) {
    case Kind::Label:
    case Kind::Result: {
        auto* label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        // QLabel otherwise guesses from the content whether a text is rich; as plain text a
        // caption or result is shown character for character.
        label->setTextFormat(Qt::PlainText);
        if (control.kind == Kind::Result) {
            // For result boxes and not for captions: a result changes while the window is open,
            // and ComputeValues reports the change with NotifyValueChanged.
            MarkAsTextValue(*label, "text", QAccessible::StaticText);
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
            label->setLineWidth(1);
            // A child widget does not paint its palette's Window colour unless told to, so without
            // this the white set below would not show.
            label->setAutoFillBackground(true);
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, Qt::white);
            // The text colour is fixed along with the background; under a dark theme the inherited
            // light text would hardly show on white.
            palette.setColor(QPalette::WindowText, Qt::black);
            label->setPalette(palette);
            // Must come before the focus policy below, because QLabel sets a focus policy of its
            // own when the keyboard flag is given.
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
    // A field's name built from its label and unit goes before the table's accessibleName. A
    // control with neither keeps Qt's default, which for a label is its own text.
    if (field)
        widget->setAccessibleName(FieldAccessibleName(*field));
    else if (control.accessibleName)
        widget->setAccessibleName(Tr::tr(control.accessibleName));
    if (control.description)
        widget->setAccessibleDescription(Tr::tr(control.description));
    widget->setFont(ControlFont());
    widget->setGeometry(Twips(control.twips));
    return widget;
}

} // namespace

// Works in phases that depend on each other: the controls, then the buddies and the Tab order that
// need all of them, then the stale marks over the result boxes, then the actions, and last the
// menu bar that takes those actions in.
MainWindow::MainWindow(SimulationState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Tr::tr("Circuito RLC serie"));
    setWindowIcon(WindowIcon());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Midlight));
    setPalette(palette);
    auto* client = new ScrollingClient(Twips(QSize(kClientWidth, kClientHeight)), *this);

    InstallAccessibleInterfaces();
    const ParameterTexts defaults = DefaultTexts();
    // Collected during the loop and sorted after it, since the table follows the layout and not
    // the Tab order.
    std::vector<std::pair<int, QWidget*>> tabStops;
    for (const ControlLayout& control : kControls) {
        QWidget* widget = MakeControl(control, defaults, client->content());
        // Plain labels have a tabIndex in the table too but take no Tab focus, so they are left
        // out; the result boxes are left out because MakeControl gave them ClickFocus.
        if (widget->focusPolicy() & Qt::TabFocus)
            tabStops.emplace_back(control.tabIndex, widget);
        if (const ParameterField* field = FieldOf(control.name)) {
            auto* edit = static_cast<QLineEdit*>(widget);
            m_fields.push_back({field->text, edit});
            // A signal joined to a signal: a change to this box, typed or made by SetTexts, is
            // sent on as the shared textsChanged. The box already holds its default text by now,
            // so building the window announces no change.
            connect(edit, &QLineEdit::textChanged, &fieldChanges(), &FieldChanges::textsChanged);
        }
        if (control.result)
            m_results.push_back({control.result, static_cast<QLabel*>(widget)});
        if (control.note)
            m_notes.push_back({control.note, static_cast<QLabel*>(widget)});
        // m_autoUpdate is still null while the buttons are connected. The handler reads it through
        // `this` at the click, when AddAdjustmentActions has long set it; capturing the pointer's
        // value here would keep the null.
        if (control.command != Command::None)
            connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this, [this, command = control.command] {
                // Never inside an automatic update: that one is cancelled and this runs once it has unwound.
                if (command == Command::Compute)
                    m_autoUpdate->RunExclusive([this] { ComputeValues(); });
                else if (command == Command::SteadyState)
                    m_autoUpdate->RunExclusive([this] { PlotSteadyState(m_state, Texts(), this); },
                                               GraphKind::SteadyState);
                else
                    m_autoUpdate->RunExclusive([this] { PlotWithTransient(m_state, Texts(), this); },
                                               GraphKind::Transient);
            });
        // Text4, the box labelled N, has index 0, so typing starts there.
        if (control.tabIndex == 0)
            widget->setFocus();
    }
    // A second pass over the table, because a buddy can be set once both widgets exist. What
    // findChild returns for the label is used unchecked, so a row's `label` must be the name of a
    // label in the table.
    for (const ControlLayout& control : kControls)
        if (control.label)
            findChild<QLabel*>(QString::fromLatin1(control.label))
                ->setBuddy(findChild<QWidget*>(QString::fromLatin1(control.name)));
    // Sorting by index gives N (0), R (1), E (2), the steady-state button (6), the compute button
    // (7), C (8) and so on, which differs from the order on the screen.
    std::sort(tabStops.begin(), tabStops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Links each stop to the one before it, so k starts at 1; with no stop or a single one there
    // is nothing to link.
    for (std::size_t k = 1; k < tabStops.size(); ++k)
        setTabOrder(tabStops[k - 1].second, tabStops[k].second);
    // Given a function rather than the texts themselves, so that the marks can be judged against
    // what the fields hold at the time.
    m_stale = new StaleResults([this] { return Texts(); }, this);
    for (const auto& [result, label] : m_results)
        m_stale->AddResult(*label);
    connect(&fieldChanges(), &FieldChanges::textsChanged, m_stale, &StaleResults::Update);
    // From here to AddStudyActions the window gets its actions. The loop below goes through
    // actions() once, so an entry installed after it would reach neither File nor Strumenti.
    // AddAdjustmentActions also creates the automatic update that the command buttons call.
    InstallResonanceEntry(*this);
    InstallSpectrumEntry(*this);
    AddAdjustmentActions();
    InstallMeasurementsEntry(*this);
    AddStudyActions();
    m_menus = new WindowMenus(*this);
    // The study's commands in File; the tools of the context menu in every window's Strumenti, with their shortcuts.
    for (QAction* action : actions())
        if (action->property(kMenuBarOnly).toBool())
            m_menus->Add(MenuName::File, action);
        else
            m_menus->Share(action);
    client->FitWindowToScreen();
    KeepInsideScreen(*this);
}

// Creates the study session and the File commands that drive it, and keeps the window's title in
// step with it. It runs before the menu bar exists, so the actions are just added to the window
// here, marked for the File menu.
void MainWindow::AddStudyActions()
{
    m_study = new StudySession(this);
    // Enters this window as a part of the study, through which SaveInto and LoadFrom carry the
    // field texts.
    m_study->AddPart(this);
    const auto add = [this](const char* name, const QString& text, const QKeySequence& keys, auto slot) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        // The keys answer while this window is the active one. Ctrl+S can therefore save the study
        // here and the figure in the plot window.
        action->setShortcutContext(Qt::WindowShortcut);
        // The mark that the constructor's loop reads: with it the action goes into this window's
        // File menu, without it into every window's Strumenti.
        action->setProperty(kMenuBarOnly, true);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        return action;
    };
    add("OpenStudy", Tr::tr("Apri studio..."), QKeySequence::Open, [this] { m_study->AskAndOpen(); });
    add("SaveStudy", Tr::tr("Salva studio"), QKeySequence::Save, [this] { m_study->Save(); });
    add("SaveStudyAs", Tr::tr("Salva studio con nome..."),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { m_study->SaveAs(); });
    add("TitleAndNotes", Tr::tr("Titolo e note..."), QKeySequence(), [this] {
        TitleNotesDialog dialog(m_study->Title(), m_study->Notes(), this);
        // exec() waits for the dialog to close, and the title and notes are written back just when
        // it was accepted; a cancelled dialog leaves the study as it was.
        if (dialog.exec() == QDialog::Accepted)
            m_study->SetTitleAndNotes(dialog.Title(), dialog.Notes());
    });
    // A study with measurements shows them in the Misure window, opened for them.
    connect(m_study, &StudySession::Opened, this, [this](const Study& study) {
        // Either measured rows or a chosen kind is enough to open the window; a study with neither
        // opens no Misure window.
        if (!study.measurements.rows.empty() || !study.measurements.kind.empty())
            MeasurementsWindow::Open(*this);
    });
    // Taken before the first retitle, so that each new title is composed from the plain caption
    // and not from a title already composed.
    const QString caption = windowTitle();
    const auto retitle = [this, caption] { setWindowTitle(m_study->WindowTitle(caption)); };
    connect(m_study, &StudySession::Changed, this, retitle);
    connect(&fieldChanges(), &FieldChanges::textsChanged, this, retitle);
}

// The texts go in as typed, without being read as numbers, so an entry that could not be computed
// is kept too.
void MainWindow::SaveInto(Study& study) const { study.fields = Texts(); }

// Goes through the text boxes, so the fields that differ announce their change like typed ones,
// and the stale marks and the title follow.
void MainWindow::LoadFrom(const Study& study) { SetTexts(study.fields); }

void MainWindow::closeEvent(QCloseEvent* event)
{
    // When the session says no, the event is ignored and the base class is not called, which
    // leaves the window open.
    if (!m_study->MaybeKeepChanges()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::AddAdjustmentActions()
{
    // The plot window is looked up at each use, not stored: it deletes itself when closed and may
    // be made again later. Instance() gives null while none is open.
    m_autoUpdate = new AutoUpdate(*this, m_state, []() -> GraphTarget* { return PlotWindow::Instance(); });
    auto* adjustments = new QAction(Tr::tr("Regolazioni..."), this);
    adjustments->setObjectName(QStringLiteral("OpenAdjustments"));
    adjustments->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    adjustments->setShortcutContext(Qt::WindowShortcut);
    connect(adjustments, &QAction::triggered, this, [this] { AdjustmentsWindow::Open(*this, *m_autoUpdate); });
    auto* automatic = new QAction(Tr::tr("Aggiornamento automatico"), this);
    automatic->setObjectName(QStringLiteral("AutoUpdate"));
    automatic->setCheckable(true);
    connect(automatic, &QAction::toggled, m_autoUpdate, &AutoUpdate::SetEnabled);
    // The two connections keep the entry and the automatic update alike whichever is changed
    // first. They do not go round in circles, because a QAction emits toggled only when its state
    // really changes.
    connect(m_autoUpdate, &AutoUpdate::enabledChanged, automatic, &QAction::setChecked);
    addAction(adjustments);
    addAction(automatic);
}

ParameterTexts MainWindow::Texts() const
{
    ParameterTexts texts;
    for (const auto& [field, edit] : m_fields)
        texts.*field = edit->text().toStdString();
    return texts;
}

// Fills the boxes one at a time, and each box whose text differs emits its own change. If three of
// the seven differ there are three signals, and a listener that calls Texts() at the first sees
// new and old texts mixed.
void MainWindow::SetTexts(const ParameterTexts& texts)
{
    for (const auto& [field, edit] : m_fields)
        edit->setText(QString::fromStdString(texts.*field));
}

QLineEdit& MainWindow::Field(std::string ParameterTexts::*text) const
{
    // The table gives a text box to every member of ParameterTexts, as the window's tests hold.
    return *std::find_if(m_fields.begin(), m_fields.end(), [text](const auto& field) { return field.first == text; })
                ->second;
}

QList<QWidget*> MainWindow::ResultBoxes() const
{
    QList<QWidget*> boxes;
    for (const auto& [result, label] : m_results)
        boxes.append(label);
    return boxes;
}

// Replaces the results only after a successful calculation: first the box texts, then their notes,
// then the record of what was computed, and last the signal for other listeners.
void MainWindow::ComputeValues()
{
    // Read once and used for both the calculation and SetComputed, so the results are recorded
    // against the very texts they came from.
    const ParameterTexts texts = Texts();
    // The qualification is needed, as the member of the same name hides the free function here. On
    // failure the boxes, their notes and the stale marks stay as they were.
    if (!::rlc::ComputeValues(m_state, texts, this))
        return;
    const ResultTexts results = FormatResults(m_state);
    for (const auto& [result, label] : m_results) {
        const QString text = QString::fromStdString(results.*result);
        // A box whose text comes out the same is not touched, so a screen reader is not told of a
        // change that did not happen.
        if (text == label->text())
            continue;
        label->setText(text);
        NotifyValueChanged(*label);
    }
    // Worked out for each noted box even when its displayed text is unchanged, because the notes
    // are not compared.
    const ResultNotes notes = DescribeResults(m_state);
    const ResultNotes spoken = SpokenResults(m_state);
    for (const auto& [note, label] : m_notes) {
        label->setToolTip(notes.*note);
        // A screen reader hears the value with its unit in words first; the name and the text keep the box's own.
        label->setAccessibleDescription((spoken.*note).isEmpty() ? notes.*note
                                                                 : spoken.*note + QStringLiteral(". ") + notes.*note);
    }
    m_stale->SetComputed(texts);
    // Comes last, so that whoever listens finds the boxes, notes and stale marks already up to
    // date.
    emit fieldChanges().resultsShown();
}

} // namespace rlc
