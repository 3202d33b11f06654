#pragma once

// The menu bar every window carries above its client area: File, Visualizza, Strumenti and Aiuto, built in one place.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace rlc {

/// The menus of a window's bar, in the order they stand in.
enum class MenuName { File, View, Tools, Help };

/// The menu bar of one window. Each menu is made when it first gets an action, in its place among the others; File
/// always ends with "Chiudi" (Ctrl+W) and Aiuto always holds "Guida rapida" (F1) and "Informazioni".
///
/// Shortcuts kept for the program's windows, so that no two tools ever share one: Ctrl+O and Ctrl+S open and save
/// a study in the main window; Ctrl+R "Curva di risonanza", Ctrl+G "Regolazioni", Ctrl+M "Misure", Ctrl+K "Spettro"
/// in every window; Ctrl+C, Ctrl+S, Ctrl+P copy, save and print the figure of the plot and the resonance windows;
/// Ctrl+W closes a window and F1 opens the guide.
class WindowMenus : public QObject {
    Q_OBJECT
public:
    /// Puts a menu bar above the layout of `window`, which must have one, with "Chiudi" and Aiuto, and the tools
    /// shared so far in Strumenti.
    explicit WindowMenus(QWidget& window);
    ~WindowMenus() override;

    /// Returns the bar.
    QMenuBar* bar() const { return m_bar; }

    /// Returns the menu `name`, making it in its place when it is not there yet.
    QMenu* menu(MenuName name);

    /// Appends `action` to the menu `name` (in File, before "Chiudi"), with a mnemonic of its own if it has none, and
    /// gives its shortcut to the menu's entry; returns `action`.
    QAction* Add(MenuName name, QAction* action);

    /// Appends a separator to the menu `name`, when it holds something a separator would part.
    void AddSeparator(MenuName name);

    /// Puts `action`, one of the main window's tools, at the end of Strumenti in this and every other window's bar,
    /// those open and those made later; its shortcut then works in each of them.
    void Share(QAction* action);

    /// Returns the menus of `window`, or null where it has none.
    static WindowMenus* Of(const QWidget& window);

    /// Returns the height the bar takes above the client area of its window.
    int height() const;

private:
    QWidget& m_window;
    QMenuBar* m_bar = nullptr;
    std::array<QMenu*, 4> m_menus{};
    QAction* m_close = nullptr;
};

/// Gives `text` a mnemonic, on the first letter that none of `taken` (texts with their own) uses, where it has none.
QString WithMnemonic(const QString& text, const QStringList& taken);

/// Shows the quick guide: what each window does, its keys and its mouse actions, in a window of its own.
void ShowQuickGuide(QWidget* parent);

/// Shows the program's version and licence.
void ShowAbout(QWidget* parent);

} // namespace rlc
