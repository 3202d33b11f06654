/*
 * Gives a window a menu bar whose menus are made on demand, and opens the quick guide and the
 * about box. The constructor hangs the bar on the window's layout, which must exist by then, fills
 * File and Help, and adds the tools shared so far. Add picks a mnemonic for an action within its
 * menu. Two process-wide lists join the windows: Share records a tool for later bars and adds it
 * to the present ones, which enter their list on construction and leave it on destruction.
 */
#include "widgets/window_menus.h"

#include "widgets/controls.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace rlc {

namespace {

// Supplies tr() outside a QObject class. Its context must equal the one in the QT_TRANSLATE_NOOP
// marks below, or the menu titles would not find their translations.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::WindowMenus)
};

// The number of a MenuName indexes these titles, kObjectNames and m_menus alike, so all three keep
// one order. The macro only marks a title; menu() translates it when it makes the menu.
constexpr const char* kTitles[] = {
    QT_TRANSLATE_NOOP("rlc::WindowMenus", "&File"),
    QT_TRANSLATE_NOOP("rlc::WindowMenus", "&Visualizza"),
    QT_TRANSLATE_NOOP("rlc::WindowMenus", "&Strumenti"),
    QT_TRANSLATE_NOOP("rlc::WindowMenus", "&Aiuto"),
};
constexpr const char* kObjectNames[] = {"FileMenu", "ViewMenu", "ToolsMenu", "HelpMenu"};
constexpr QSize kGuideSize(620, 560);

// Every window's menus, in the order they were made, so that a tool shared later reaches those already open.
std::vector<WindowMenus*>& AllMenus()
{
    static std::vector<WindowMenus*> menus;
    return menus;
}

// The tools shared so far, which every bar made later takes too; those whose window is gone drop out.
QList<QPointer<QAction>>& SharedTools()
{
    static QList<QPointer<QAction>> tools;
    return tools;
}

// Returns the letter after the first single ampersand, in lower case so that comparisons ignore
// case, or a null QChar where there is none: "&File" gives 'f', "R&&D" nothing. An ampersand at
// the very end marks nothing.
QChar MnemonicOf(const QString& text)
{
    for (qsizetype k = 0; k + 1 < text.size(); ++k) {
        if (text[k] != QLatin1Char('&'))
            continue;
        if (text[k + 1] != QLatin1Char('&'))
            return text[k + 1].toLower();
        ++k; // "&&" is a plain ampersand
    }
    return {};
}

QString GuideHtml()
{
    // The whole guide is one message, looked up by its source text, so changing any word here
    // calls for updating its translations too.
    return Tr::tr(
        "<h3>Finestra principale</h3>"
        "<p>Si scrivono E, R, C, L, f, N (campioni per periodo) e NP (periodi mostrati); i numeri usano il punto e "
        "accettano i prefissi p, n, u, m, k, meg, G (<i>4k7</i>, <i>10u</i>). <b>calcola valori</b> dà fris, Qris e "
        "il picco di iserie a regime; i due pulsanti dei grafici disegnano la corrente a regime o dal riposo.</p>"
        "<ul><li>Tab e Maiusc+Tab: campo, pulsante o figura seguente o precedente.</li>"
        "<li>Ctrl+R: Curva di risonanza. Ctrl+G: Regolazioni. Aggiornamento automatico nel menu Strumenti.</li>"
        "<li>Clic destro sullo sfondo o nei campi: le stesse voci del menu Strumenti.</li></ul>"
        "<h3>Grafico della corrente</h3>"
        "<ul><li>Clic: cursore A sul campione più vicino; Maiusc+clic: cursore B. Invio e Maiusc+Invio li pongono "
        "al cursore da tastiera; Canc li toglie.</li>"
        "<li>Rotella: ingrandisce il tempo attorno al puntatore; Maiusc+rotella l'asse verticale; trascinare sposta "
        "la vista ingrandita. +, \u2212 e 0: ingrandisci, riduci, vista intera.</li>"
        "<li>Frecce: cursore di lettura (con Maiusc di un decimo; Inizio e Fine ai bordi).</li>"
        "<li>V, L, E: tracce vC, vL ed e(t). Ctrl+C copia la figura, Ctrl+S la salva, Ctrl+P la stampa.</li>"
        "<li>Esc o Ctrl+W: chiude la finestra.</li></ul>"
        "<h3>Curva di risonanza</h3>"
        "<p>Il picco di iserie a regime in funzione di f: i punti simulati, la curva esatta e la prima armonica, con "
        "fris, f1, f2 e il Q misurato.</p>"
        "<ul><li>Puntatore, frecce sinistra e destra (Maiusc: un decimo dei punti; Inizio, Fine): sceglie un punto.</li>"
        "<li>da, a, punti e <b>Calcola</b>: un altro intervallo. <b>Usa questa frequenza</b> scrive la f del punto "
        "nel campo f.</li>"
        "<li>Ctrl+C, Ctrl+S, Ctrl+P: copia, salva, stampa. Esc o Ctrl+W: chiude.</li></ul>"
        "<h3>Regolazioni</h3>"
        "<p>Un cursore per E, R, C, L e f: muovendolo si scrive il campo. Con l'aggiornamento automatico i risultati "
        "e il grafico seguono i campi.</p>"
        "<ul><li>Frecce: un passo; Pag su e Pag giù: dieci; Inizio e Fine: gli estremi.</li>"
        "<li>Esc: ferma l'aggiornamento in corso, o chiude la finestra.</li>"
        "<li>Visualizza, Regolazioni nel grafico (nella finestra del grafico): i cursori a destra del grafico, "
        "nella stessa finestra; tolta la spunta, tornano in una finestra loro.</li></ul>");
}

} // namespace

// Leaves a text that already has a mnemonic as it is, even if its letter is in `taken`. Otherwise
// marks the first free letter, word beginnings before the rest: with "&Chiudi" taken, "Copia"
// becomes "C&opia". Where no letter is free the text comes back unmarked.
QString WithMnemonic(const QString& text, const QStringList& taken)
{
    if (!MnemonicOf(text).isNull())
        return text;
    QString used;
    for (const QString& other : taken)
        if (const QChar c = MnemonicOf(other); !c.isNull())
            used += c;
    const auto free = [&](qsizetype k) { return text[k].isLetter() && !used.contains(text[k].toLower()); };
    // A word's first letter first, then any letter.
    for (qsizetype k = 0; k < text.size(); ++k)
        if ((k == 0 || !text[k - 1].isLetterOrNumber()) && free(k))
            return QString(text).insert(k, QLatin1Char('&'));
    for (qsizetype k = 0; k < text.size(); ++k)
        if (free(k))
            return QString(text).insert(k, QLatin1Char('&'));
    return text;
}

WindowMenus::WindowMenus(QWidget& window)
    : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("WindowMenus"));
    // The bar's own entries are not the window's actions, which its context menus list: their shortcuts work
    // through the bar.
    m_bar = new QMenuBar(&window);
    m_bar->setObjectName(QStringLiteral("MenuBar"));
    // Always inside the window, above its client area, whatever the desktop does with menus.
    m_bar->setNativeMenuBar(false);
    // The layout keeps the bar above its contents, and ScrollingClient::FittedWindowSize finds it
    // there to count its height.
    window.layout()->setMenuBar(m_bar);

    m_close = new QAction(Tr::tr("&Chiudi"), &window);
    m_close->setObjectName(QStringLiteral("CloseWindow"));
    m_close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    m_close->setShortcutContext(Qt::WindowShortcut);
    connect(m_close, &QAction::triggered, &window, &QWidget::close);
    menu(MenuName::File)->addAction(m_close);

    auto* guide = new QAction(Tr::tr("&Guida rapida"), &window);
    guide->setObjectName(QStringLiteral("QuickGuide"));
    guide->setShortcut(QKeySequence(Qt::Key_F1));
    guide->setShortcutContext(Qt::WindowShortcut);
    connect(guide, &QAction::triggered, &window, [&window] { ShowQuickGuide(&window); });
    auto* about = new QAction(Tr::tr("&Informazioni"), &window);
    about->setObjectName(QStringLiteral("About"));
    connect(about, &QAction::triggered, &window, [&window] { ShowAbout(&window); });
    menu(MenuName::Help)->addActions({guide, about});

    // A shared action that has been deleted leaves a null pointer in the list, which is skipped.
    for (const QPointer<QAction>& tool : SharedTools())
        if (tool)
            Add(MenuName::Tools, tool);
    AllMenus().push_back(this);
}

// The list holds plain pointers, so leaving it here keeps Share from reaching a destroyed object.
WindowMenus::~WindowMenus() { std::erase(AllMenus(), this); }

// Returns the menu, making it on the first request, so a menu nobody asks for never appears on the
// bar.
QMenu* WindowMenus::menu(MenuName name)
{
    const auto index = static_cast<std::size_t>(name);
    if (m_menus[index])
        return m_menus[index];
    auto* menu = new QMenu(Tr::tr(kTitles[index]), m_bar);
    menu->setObjectName(QString::fromLatin1(kObjectNames[index]));
    // The bar keeps the index order whatever order menus are asked for: the new one goes before
    // the nearest later menu that exists. Tools, at index 2, made after File and Help, lands
    // before Help.
    const auto later = std::find_if(m_menus.begin() + static_cast<std::ptrdiff_t>(index) + 1, m_menus.end(),
                                    [](const QMenu* m) { return m != nullptr; });
    if (later == m_menus.end())
        m_bar->addMenu(menu);
    else
        m_bar->insertMenu((*later)->menuAction(), menu);
    m_menus[index] = menu;
    return menu;
}

// The action itself is left out of `taken`, so adding it again does not count its own letter
// against it. The text belongs to the action, so a shared tool carries the letter it got in one
// menu into the others.
QAction* WindowMenus::Add(MenuName name, QAction* action)
{
    QMenu* target = menu(name);
    QStringList taken;
    for (const QAction* other : target->actions())
        if (other != action)
            taken << other->text();
    action->setText(WithMnemonic(action->text(), taken));
    if (name == MenuName::File) {
        // A separator parts the window's own commands from "Chiudi".
        const QList<QAction*> actions = target->actions();
        const qsizetype at = actions.indexOf(m_close);
        // "Chiudi" stands first only until another command arrives; the separator is then put
        // before it, once. Each later command goes in just before that separator, so two additions
        // give first, second, separator, "Chiudi".
        if (at == 0)
            target->insertSeparator(m_close);
        target->insertAction(target->actions().at(target->actions().indexOf(m_close) - 1), action);
    } else {
        target->addAction(action);
    }
    return action;
}

// Does nothing on an empty menu or right after a separator, so repeated calls do not stack lines.
void WindowMenus::AddSeparator(MenuName name)
{
    QMenu* target = menu(name);
    if (!target->isEmpty() && !target->actions().constLast()->isSeparator())
        target->addSeparator();
}

// Recording the tool serves the bars made later, the loop those that exist now. Both hold the same
// QAction, so its text and state are common to all windows.
void WindowMenus::Share(QAction* action)
{
    SharedTools().append(action);
    for (WindowMenus* menus : AllMenus())
        menus->Add(MenuName::Tools, action);
}

// The constructor makes the object a direct child of its window. Searching no deeper keeps the
// menus of a dialog owned by the window from being taken for its own; null where the window has
// none.
WindowMenus* WindowMenus::Of(const QWidget& window)
{
    return window.findChild<WindowMenus*>(QString(), Qt::FindDirectChildrenOnly);
}

int WindowMenus::height() const { return m_bar->sizeHint().height(); }

void ShowQuickGuide(QWidget* parent)
{
    // One guide serves the whole program. Closing it deletes the dialog, as does deleting its
    // parent window, and the QPointer then turns null, so the next call builds a new one. While it
    // is open, a call from any window only brings it to the front.
    static QPointer<QDialog> shown;
    if (!shown) {
        auto* dialog = new QDialog(parent ? parent->window() : nullptr);
        dialog->setObjectName(QStringLiteral("QuickGuide"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(Tr::tr("Guida rapida"));
        auto* layout = new QVBoxLayout(dialog);
        auto* text = new QTextBrowser(dialog);
        text->setObjectName(QStringLiteral("GuideText"));
        text->setHtml(GuideHtml());
        text->setAccessibleName(Tr::tr("Guida rapida"));
        layout->addWidget(text);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
        layout->addWidget(buttons);
        dialog->resize(kGuideSize);
        shown = dialog;
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void ShowAbout(QWidget* parent)
{
    // The version goes in after translation, so a translated text must keep its %1. RLC_VERSION
    // has to be a string literal for QStringLiteral to take it.
    QMessageBox::about(parent, Tr::tr("Informazioni"),
                       Tr::tr("<p><b>Circuito RLC serie</b>, versione %1</p>"
                              "<p>Un circuito risonante serie sottoposto a un'onda quadra: risultati, forme d'onda "
                              "e curva di risonanza.</p>"
                              "<p>Distribuito con la licenza MIT: può essere usato, copiato, modificato e "
                              "ridistribuito liberamente, purché si mantengano l'avviso di copyright e la licenza; "
                              "è fornito così com'è, senza alcuna garanzia.</p>")
                           .arg(QStringLiteral(RLC_VERSION)));
}

} // namespace rlc
