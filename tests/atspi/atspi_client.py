#!/usr/bin/python3
"""Drives the running program through the AT-SPI bus, as a screen reader does, and checks what it reads back.

Every control is found by its role and accessible name; buttons are pressed by their action, fields typed into
through their editable-text interface, results and the plot's read-out read through their text interface. Each
check prints one PASS or FAIL line; the exit status is the number of failures (at most 100).
"""

import argparse
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

MAIN_TITLE = "Circuito RLC serie"
PLOT_TITLE = "Corrente in funzione del tempo"
PLOT_NAME = "Grafico della corrente iserie in funzione del tempo"
COMPUTE = "calcola valori "
STEADY_STATE = 'grafico di "iserie" a regime'
FIELDS = {"E [V]": "10", "R [ohm]": "25", "C [F]": "1e-5", "L [H]": "0.1", "f [Hz]": "159",
          "N, Numero campioni": "1000", "NP, Numero periodi visualizzati": "10"}
RESULTS = ("iserie di picco [A]", "fris [Hz]", "Qris")
KEY_HOME, KEY_END = 0xFF50, 0xFF57
KEY_ESCAPE, KEY_R = 0xFF1B, 0x72
KEYCODE_CONTROL_L, KEYCODE_G = 37, 42  # where the virtual display's default keymap puts them
RESONANCE_TITLE = "Curva di risonanza"
RESONANCE_PLOT = "Curva di risonanza: iserie di picco in funzione di f"
RESONANCE_LAST = ("f = 1.592 kilohertz; simulata = 7.9 milliampere; esatta = 7.915 milliampere; "
                  "prima armonica = 6.428 milliampere")
ADJUSTMENTS_TITLE = "Regolazioni"
DOCK_ADJUSTMENTS = "Regolazioni nel grafico"
SLIDERS = {"E [V]": 10.0, "R [ohm]": 25.0, "C [F]": 1e-5, "L [H]": 0.1, "f [Hz]": 159.0}
SPOKEN_SLIDERS = {"E [V]": "10 volt", "R [ohm]": "25 ohm", "C [F]": "10 microfarad", "L [H]": "100 millihenry",
                  "f [Hz]": "159 hertz"}
# The main window's menus and the entries each holds, as a screen reader names them.
MAIN_MENUS = {"File": ["Chiudi"],
              "Strumenti": ["Curva di risonanza...", "Regolazioni...", "Aggiornamento automatico"],
              "Aiuto": ["Guida rapida", "Informazioni"]}

failures = []
events = []
shots_dir = ""


def check(condition, what, detail=""):
    print(("PASS: " if condition else "FAIL: ") + what + ("" if condition or not detail else f" ({detail})"),
          flush=True)
    if not condition:
        failures.append(what)
    return condition


def pump(seconds=0.0):
    """Lets the bus deliver events for `seconds`, at least once."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def wait_for(condition, seconds=10.0):
    """Returns the first true value of condition() within `seconds`, pumping events meanwhile, or None."""
    end = time.monotonic() + seconds
    while True:
        try:
            value = condition()
        except GLib.Error:
            value = None  # an object going away while it is read
        if value:
            return value
        if time.monotonic() >= end:
            return None
        pump(0.05)


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    try:
        count = node.get_child_count()
    except GLib.Error:
        return
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except GLib.Error:
            continue
        yield from walk(child, depth + 1)


def find(root, role=None, name=None):
    for node in walk(root):
        try:
            if (role is None or node.get_role_name() == role) and (name is None or node.get_name() == name):
                return node
        except GLib.Error:
            continue
    return None


def find_result(root, name):
    """The result called `name`: the label of that name with a text, not the caption beside it that may share it."""
    for node in walk(root):
        try:
            if node.get_role_name() == "label" and node.get_name() == name and read_text(node) is not None:
                return node
        except GLib.Error:
            continue
    return None


def read_text(node):
    """The object's text through the Text interface, or None where it has none."""
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def focused_name(root):
    """The name of the object under `root` that has the focus, for a failure's detail."""
    for node in walk(root):
        try:
            if node.get_state_set().contains(Atspi.StateType.FOCUSED):
                return node.get_name()
        except GLib.Error:
            continue
    return None


def selection(node):
    """The first selected range of the object's text, as (start, end), or None where nothing is selected."""
    text = node.queryText()
    if text.getNSelections() == 0:
        return None
    return tuple(text.getSelection(0))


def press(node):
    """Presses by the first action without waiting for the reply: a modal box opened by it holds the call."""
    try:
        action = node.queryAction()
    except NotImplementedError:
        return False
    try:
        action.doAction(0)
    except GLib.Error:
        pass  # a timed-out reply: the box it opened answers through the bus all the same
    return True


def key(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def editable_text(node):
    try:
        return node.queryEditableText() if node is not None else None
    except NotImplementedError:
        return None


def top_level(app, title, roles=("frame",)):
    for i in range(app.get_child_count()):
        child = app.get_child_at_index(i)
        if child is not None and child.get_name() == title and child.get_role_name() in roles:
            return child
    return None


def top_levels(app):
    found = []
    for i in range(app.get_child_count()):
        child = app.get_child_at_index(i)
        if child is not None:
            found.append((child.get_role_name(), child.get_name()))
    return found


def shot(name, node=None):
    """Saves a screenshot of the screen, or of node's extents, when asked to (RLC_ATSPI_SHOTS)."""
    if not shots_dir:
        return
    command = ["import", "-window", "root"]
    if node is not None:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        command += ["-crop", f"{box.width}x{box.height}+{box.x}+{box.y}"]
    subprocess.run(command + [os.path.join(shots_dir, name + ".png")], check=False, timeout=20)


def on_event(event):
    try:
        events.append((event.type, event.source.get_name() if event.source else "", event.any_data))
        if os.environ.get("RLC_ATSPI_TRACE"):
            print("EVENT", event.type, repr(event.source.get_name()), event.source.get_role_name(), event.detail1,
                  event.detail2, repr(event.any_data), flush=True)
    except GLib.Error:
        pass


def events_from(name, kind):
    return [data for (type_, source, data) in events if source == name and type_.startswith(kind)]


def find_application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def main_window_checks(app):
    main = wait_for(lambda: top_level(app, MAIN_TITLE, ("frame", "filler", "window")), 10)
    if not check(main is not None, "the main window is on the bus", f"top levels: {top_levels(app)}"):
        return None
    check(main.get_role_name() == "frame", "the main window's role is frame", main.get_role_name())
    for name, value in FIELDS.items():
        field = find(main, "text", name)
        if check(field is not None, f"field '{name}' found by its name"):
            check(read_text(field) == value, f"field '{name}' reads its default text", repr(read_text(field)))
    for name in RESULTS:
        result = find_result(main, name)
        if check(result is not None, f"result '{name}' found by its name, with a text"):
            check(read_text(result) == "", f"result '{name}' has a text, empty before any command",
                  repr(read_text(result)))
    return main


def result_checks(main):
    press(find(main, "push button", COMPUTE))
    expected = {"iserie di picco [A]": "2.61E-01", "fris [Hz]": "1.5915E+02", "Qris": "4.00E+00"}
    for name, value in expected.items():
        result = find_result(main, name)
        if result is None:
            continue
        shown = wait_for(lambda r=result: read_text(r), 10)
        check(shown == value, f"result '{name}' reads {value} after '{COMPUTE.strip()}'", repr(shown))
        pump(0.2)
        check(value in events_from(name, "object:text-changed:insert"),
              f"result '{name}' announces its new text", repr(events_from(name, "object:")))

    peak = find_result(main, "iserie di picco [A]")
    if peak is not None:
        check(peak.get_description().startswith("261 milliampere. "),
              "the peak's description says its value in words, 261 milliampere", repr(peak.get_description()))
    shot("main-window", main)

    # Typed as a user would, through the field's editable text; then only Qris changes.
    events.clear()
    field = find(main, "text", "R [ohm]")
    editable = editable_text(field)
    if check(editable is not None, "field 'R [ohm]' has an editable-text interface"):
        editable.setTextContents("50")
        check(wait_for(lambda: read_text(field) == "50", 5), "typing 50 into R reaches the field",
              repr(read_text(field)))
        press(find(main, "push button", COMPUTE))
        qris = find_result(main, "Qris")
        check(wait_for(lambda: read_text(qris) == "2.00E+00", 10), "Qris reads 2.00E+00 for R = 50",
              repr(read_text(qris)))
        pump(0.2)
        check(set(events_from("Qris", "object:text-changed:insert")) == {"2.00E+00"}, "Qris announces 2.00E+00",
              repr(events_from("Qris", "object:")))
        check(events_from("fris [Hz]", "object:text-changed") == [], "fris, unchanged, announces nothing",
              repr(events_from("fris [Hz]", "object:")))
        editable.setTextContents("25")
        wait_for(lambda: read_text(field) == "25", 5)


def plot_checks(app, main):
    press(find(main, "push button", STEADY_STATE))
    plot = wait_for(lambda: top_level(app, PLOT_TITLE, ("frame", "filler", "window")), 15)
    if not check(plot is not None, "the plot window is on the bus", f"top levels: {top_levels(app)}"):
        return None
    check(plot.get_role_name() == "frame", "the plot window's role is frame", plot.get_role_name())
    chart = find(plot, name=PLOT_NAME)
    if not check(chart is not None, "the plot area is found by its name"):
        return plot
    check(chart.get_role_name() == "chart", "the plot area's role is chart", chart.get_role_name())
    check(wait_for(lambda: find(plot, "label", "Forme d'onda a regime"), 15) is not None,
          "the caption 'Forme d'onda a regime' shows once drawn")
    check(read_text(chart) == "", "the plot area has a text, empty before the cursor moves",
          repr(read_text(chart)))
    shot("plot-window", plot)

    events.clear()
    chart.queryComponent().grabFocus()
    pump(0.2)
    expected = [  # the cursor starts half way up from the zero axis, where a quarter of the height reads 160 mA
        (KEY_HOME, "t = 0.00 microsecondi; iserie(t) = 160 milliampere"),
        (KEY_END, "t = 62893.08 microsecondi; iserie(t) = 160 milliampere"),
    ]
    for keysym, spoken in expected:
        key(keysym)
        shown = wait_for(lambda s=spoken: read_text(chart) == s and s, 5)
        check(shown == spoken, f"the read-out is spoken as '{spoken}'", repr(read_text(chart)))
    pump(0.2)
    check(expected[-1][1] in events_from(PLOT_NAME, "object:text-changed:insert"),
          "the plot area announces its new read-out", repr(events_from(PLOT_NAME, "object:")))
    return plot


def fault_checks(app, main):
    result = find_result(main, "iserie di picco [A]")
    before = read_text(result) if result else None
    field = find(main, "text", "f [Hz]")
    editable = editable_text(field)
    if not check(editable is not None, "field 'f [Hz]' has an editable-text interface"):
        return
    editable.setTextContents("0")
    wait_for(lambda: read_text(field) == "0", 5)
    events.clear()
    press(find(main, "push button", COMPUTE))
    box = wait_for(lambda: top_level(app, MAIN_TITLE, ("alert", "dialog")), 10)
    if not check(box is not None, "a fault box opens for f = 0", f"top levels: {top_levels(app)}"):
        return
    message = None
    for node in walk(box):
        if node.get_role_name() == "label" and "f vale 0" in (node.get_name() or ""):
            message = node.get_name()
    if check(message is not None, "the fault box's message is on the bus"):
        check(message.startswith("Divisione per zero nel calcolo di dt = (1/f)/N. Il campo f vale 0."),
              "the fault box tells what divided by zero and why", repr(message))
        check("\n" not in message, "the fault box's message has no hard line breaks", repr(message))
    shot("fault-box", box)
    ok = find(box, "push button")
    check(ok is not None and press(ok), "the fault box's button is pressed through the bus")
    check(wait_for(lambda: top_level(app, MAIN_TITLE, ("alert", "dialog")) is None, 10),
          "the fault box closes", f"top levels: {top_levels(app)}")
    check(result is not None and read_text(result) == before, "a failed command leaves the results",
          repr(read_text(result) if result else None))
    check(wait_for(lambda: field.get_state_set().contains(Atspi.StateType.FOCUSED), 5),
          "the focus is on the field the fault names, f [Hz]", focused_name(main))
    check(selection(field) == (0, 1), "the field's text is selected, ready to be typed over", repr(selection(field)))
    editable.setTextContents("159")


def resonance_checks(app, main):
    """Ctrl+R in the main window opens the resonance window; its plot is a chart whose read-out is its text."""
    field = find(main, "text", "E [V]")
    if not check(field is not None, "field 'E [V]' found for Ctrl+R"):
        return
    field.queryComponent().grabFocus()
    pump(0.3)
    pyatspi.Registry.generateKeyboardEvent(KEYCODE_CONTROL_L, None, pyatspi.KEY_PRESS)
    key(KEY_R)
    pyatspi.Registry.generateKeyboardEvent(KEYCODE_CONTROL_L, None, pyatspi.KEY_RELEASE)
    window = wait_for(lambda: top_level(app, RESONANCE_TITLE, ("frame", "filler", "window")), 15)
    if not check(window is not None, "Ctrl+R opens the resonance window",
                 f"top levels: {top_levels(app)}"):
        return
    check(window.get_role_name() == "frame", "the resonance window's role is frame", window.get_role_name())
    chart = find(window, name=RESONANCE_PLOT)
    if check(chart is not None, "the resonance plot is found by its name"):
        check(chart.get_role_name() == "chart", "the resonance plot's role is chart", chart.get_role_name())
        check("in rosso i punti simulati" in (chart.get_description() or ""),
              "the resonance plot is described in words", repr(chart.get_description()))
        events.clear()
        chart.queryComponent().grabFocus()
        pump(0.2)
        key(KEY_END)
        shown = wait_for(lambda: read_text(chart) == RESONANCE_LAST and RESONANCE_LAST, 5)
        check(shown == RESONANCE_LAST, "the resonance read-out is spoken at the last point", repr(read_text(chart)))
        pump(0.2)
        check(RESONANCE_LAST in events_from(RESONANCE_PLOT, "object:text-changed:insert"),
              "the resonance plot announces its read-out", repr(events_from(RESONANCE_PLOT, "object:")))
    shot("resonance-window", window)
    key(KEY_ESCAPE)
    check(wait_for(lambda: top_level(app, RESONANCE_TITLE, ("frame", "filler", "window")) is None, 10),
          "Esc closes the resonance window", f"top levels: {top_levels(app)}")


def control_key(keycode):
    """Presses the key of keycode with Control held down, as a user presses a shortcut."""
    pyatspi.Registry.generateKeyboardEvent(KEYCODE_CONTROL_L, None, pyatspi.KEY_PRESS)
    try:
        pyatspi.Registry.generateKeyboardEvent(keycode, None, pyatspi.KEY_PRESSRELEASE)
    finally:
        pyatspi.Registry.generateKeyboardEvent(KEYCODE_CONTROL_L, None, pyatspi.KEY_RELEASE)


def menu_checks(main):
    bar = find(main, "menu bar")
    if not check(bar is not None, "the main window has a menu bar on the bus"):
        return
    names = []
    for i in range(bar.get_child_count()):
        names.append(bar.get_child_at_index(i).get_name())
    check(names == list(MAIN_MENUS), "the menu bar reads File, Strumenti, Aiuto", repr(names))
    for title, entries in MAIN_MENUS.items():
        menu = find(bar, None, title)
        if not check(menu is not None, f"menu '{title}' found by its name"):
            continue
        found = [node.get_name() for node in walk(menu) if node is not menu and node.get_name()]
        check(all(entry in found for entry in entries), f"menu '{title}' reads its entries", repr(found))


def adjustments_checks(app, main):
    field = find(main, "text", "R [ohm]")
    if not check(field is not None, "field 'R [ohm]' found before opening Regolazioni"):
        return
    # A click activates the window, as a window manager would on the desktop; a shortcut needs an active window.
    box = field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    Atspi.generate_mouse_event(box.x + box.width // 2, box.y + box.height // 2, "b1c")
    wait_for(lambda: main.get_state_set().contains(Atspi.StateType.ACTIVE), 5)
    control_key(KEYCODE_G)
    window = wait_for(lambda: top_level(app, ADJUSTMENTS_TITLE, ("frame", "filler", "window", "dialog")), 10)
    if not check(window is not None, "Ctrl+G opens Regolazioni", f"top levels: {top_levels(app)}"):
        return
    check(window.get_role_name() == "frame", "the Regolazioni window's role is frame", window.get_role_name())
    for name, value in SLIDERS.items():
        slider = find(window, "slider", name)
        if check(slider is not None, f"slider '{name}' found by its role and name"):
            current = slider.queryValue().currentValue
            check(abs(current - value) <= 1e-12 * value, f"slider '{name}' stands at its field's value", repr(current))
    slider = find(window, "slider", "R [ohm]")
    if slider is None:
        return
    value = slider.queryValue()
    check(abs(value.minimumValue - 0.25) < 1e-12 and abs(value.maximumValue - 2500) < 1e-9,
          "slider 'R [ohm]' spans two decades either side", f"{value.minimumValue} to {value.maximumValue}")
    check(read_text(slider) == "25 ohm", "slider 'R [ohm]' tells its value with its unit", repr(read_text(slider)))
    for name, spoken in SPOKEN_SLIDERS.items():
        each = find(window, "slider", name)
        if each is not None:
            check(each.get_description() == spoken, f"slider '{name}' describes its value in words, '{spoken}'",
                  repr(each.get_description()))
    shot("adjustments-window", window)

    value.currentValue = 50.0
    check(wait_for(lambda: read_text(field) == "50", 5), "setting the slider's value to 50 writes 50 into R",
          repr(read_text(field)))
    check(wait_for(lambda: read_text(slider) == "50 ohm", 5), "the slider then tells 50 ohm", repr(read_text(slider)))

    editable = editable_text(field)
    if check(editable is not None, "field 'R [ohm]' has an editable-text interface"):
        editable.setTextContents("1k5")
        check(wait_for(lambda: abs(slider.queryValue().currentValue - 1500) < 1e-9, 5),
              "typing 1k5 into R moves its slider to 1500", repr(slider.queryValue().currentValue))
        editable.setTextContents("25")
        wait_for(lambda: read_text(field) == "25", 5)

    slider.queryComponent().grabFocus()
    pump(0.2)
    key(KEY_ESCAPE)
    check(wait_for(lambda: top_level(app, ADJUSTMENTS_TITLE, ("frame", "filler", "window", "dialog")) is None, 10),
          "Esc closes Regolazioni", f"top levels: {top_levels(app)}")


def docked_adjustments_checks(app, main, plot):
    """Visualizza > Regolazioni nel grafico puts the Regolazioni sliders in the plot window, where they are read and
    moved through the bus as in their own window; turned off, they stand in their own window again."""
    bar = find(plot, "menu bar")
    view = find(bar, None, "Visualizza") if bar is not None else None
    item = find(view, None, DOCK_ADJUSTMENTS) if view is not None else None
    if not check(item is not None, f"the plot window's menu Visualizza holds '{DOCK_ADJUSTMENTS}'"):
        return
    check(not item.get_state_set().contains(Atspi.StateType.CHECKED), f"'{DOCK_ADJUSTMENTS}' starts unchecked")
    press(item)
    check(wait_for(lambda: item.get_state_set().contains(Atspi.StateType.CHECKED), 10),
          f"'{DOCK_ADJUSTMENTS}' is checked once pressed through the bus")
    sliders = wait_for(lambda: all(find(plot, "slider", name) for name in SLIDERS) and
                       {name: find(plot, "slider", name) for name in SLIDERS}, 10)
    if not check(sliders is not None, "the plot window holds the five sliders by their role and name",
                 repr([node.get_name() for node in walk(plot) if node.get_role_name() == "slider"])):
        return
    check(top_level(app, ADJUSTMENTS_TITLE, ("frame", "filler", "window", "dialog")) is None,
          "no Regolazioni window of its own while docked", f"top levels: {top_levels(app)}")
    for name, value in SLIDERS.items():
        current = sliders[name].queryValue().currentValue
        check(abs(current - value) <= 1e-12 * value, f"docked slider '{name}' stands at its field's value",
              repr(current))
        check(sliders[name].get_description() == SPOKEN_SLIDERS[name],
              f"docked slider '{name}' describes its value in words", repr(sliders[name].get_description()))
    # The plot area scrolls inside its viewport: the viewport ends where its scroll bars do.
    bars = [node for node in walk(plot) if node.get_role_name() == "scroll bar"]
    if check(bars, "the plot window's scroll bars are on the bus"):
        right = max(b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x +
                    b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width for b in bars)
        box = sliders["R [ohm]"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        check(box.x >= right and box.width > 0, "the docked sliders stand to the right of the plot",
              f"slider at x = {box.x}, the plot's viewport up to {right}")
    panes = [node.get_name() for node in walk(plot) if node is not plot and node.get_role_name() == "frame"]
    check(panes == [], "the docked panel is no window inside the plot window", repr(panes))
    shot("docked-adjustments", plot)

    field = find(main, "text", "R [ohm]")
    slider = sliders["R [ohm]"]
    slider.queryValue().currentValue = 50.0
    check(wait_for(lambda: read_text(field) == "50", 5), "moving the docked slider R to 50 writes 50 into R",
          repr(read_text(field)))
    check(wait_for(lambda: read_text(slider) == "50 ohm", 5), "the docked slider then tells 50 ohm",
          repr(read_text(slider)))
    editable = editable_text(field)
    if editable is not None:
        editable.setTextContents("25")
        check(wait_for(lambda: abs(slider.queryValue().currentValue - 25.0) < 1e-9, 5),
              "typing 25 into R brings the docked slider back to 25", repr(slider.queryValue().currentValue))

    press(item)
    check(wait_for(lambda: not item.get_state_set().contains(Atspi.StateType.CHECKED), 10),
          f"'{DOCK_ADJUSTMENTS}' is unchecked once pressed again")
    check(wait_for(lambda: find(plot, "slider", "R [ohm]") is None, 10), "the sliders leave the plot window")
    window = wait_for(lambda: top_level(app, ADJUSTMENTS_TITLE, ("frame", "filler", "window", "dialog")), 10)
    if check(window is not None, "undocked, the sliders stand in the Regolazioni window again",
             f"top levels: {top_levels(app)}"):
        check(find(window, "slider", "R [ohm]") is not None, "the Regolazioni window holds slider 'R [ohm]'")
        # Left open: without a window manager it cannot take the keyboard from the plot window for its Esc.
        check(window.get_role_name() == "frame", "the undocked Regolazioni window's role is frame",
              window.get_role_name())


def main():
    global shots_dir
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--shots", default="")
    arguments = parser.parse_args()
    shots_dir = arguments.shots
    started = time.monotonic()

    Atspi.set_timeout(2000, 15000)
    app = wait_for(lambda: find_application(arguments.pid), 20)
    if not check(app is not None, "the program shows on the AT-SPI bus"):
        return 1
    app.set_cache_mask(Atspi.Cache.NONE)  # read what the program says now, never what a cache kept
    pyatspi.Registry.registerEventListener(on_event, "object:text-changed", "object:property-change")
    pump(0.5)  # the program learns of the new listener over the bus before it sends anything

    main_window = main_window_checks(app)
    if main_window is not None:
        menu_checks(main_window)
        result_checks(main_window)
        resonance_checks(app, main_window)
        adjustments_checks(app, main_window)
        plot = plot_checks(app, main_window)
        if plot is not None:
            docked_adjustments_checks(app, main_window, plot)
        fault_checks(app, main_window)
        if plot is not None:
            press(find(plot, "push button", "Esci"))
            check(wait_for(lambda: top_level(app, PLOT_TITLE, ("frame", "filler", "window")) is None, 10),
                  "'Esci' closes the plot window")
    print(f"{len(failures)} failed, in {time.monotonic() - started:.1f} s", flush=True)
    return min(len(failures), 100)


if __name__ == "__main__":
    sys.exit(main())
