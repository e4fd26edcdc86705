#!/usr/bin/python3
# Copyright 2026 The Pipstack authors. MIT licence.
"""A screen reader's view of the game: reads the accessibility bus with the
client library Orca uses (pyatspi) and answers the test's questions, one JSON
object a line on standard input, one JSON answer a line on standard output.
Events that a screen reader would speak are kept until the test asks."""

import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import pyatspi  # noqa: E402

EVENTS = [
    "object:state-changed:focused",
    "object:state-changed:selected",
    "object:state-changed:showing",
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
]

seen = []


def reply(answer):
    sys.stdout.write(json.dumps(answer) + "\n")
    sys.stdout.flush()


def safe(call, default=None):
    try:
        return call()
    except Exception:  # an object may vanish while it is read
        return default


def states(acc):
    st = acc.getState()
    return sorted(pyatspi.stateToString(s) for s in st.getStates())


def extents(acc):
    try:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return [e.x, e.y, e.width, e.height]
    except NotImplementedError:
        return None


def actions(acc):
    try:
        a = acc.queryAction()
        return [a.getName(i) for i in range(a.nActions)]
    except NotImplementedError:
        return []


def text_of(acc):
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return None


def table_of(acc):
    try:
        t = acc.queryTable()
    except NotImplementedError:
        return None
    rows = []
    for r in range(t.nRows):
        rows.append([safe(lambda: t.getAccessibleAt(r, c).name, "") for c in range(t.nColumns)])
    heads = [safe(lambda: t.getColumnDescription(c), "") for c in range(t.nColumns)]
    return {"rows": rows, "columns": heads}


def describe(acc, path):
    node = {
        "path": path,
        "role": acc.getRoleName(),
        "name": acc.name,
        "description": acc.description,
        "states": states(acc),
        "extents": extents(acc),
        "actions": actions(acc),
        "labelledBy": [
            t.name
            for r in acc.getRelationSet()
            if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for t in (r.getTarget(i) for i in range(r.getNTargets()))
        ],
    }
    text = text_of(acc)
    if text is not None:
        node["text"] = text
    table = table_of(acc)
    if table is not None:
        node["table"] = table
    return node


def walk(acc, path, out, depth=0):
    node = safe(lambda: describe(acc, path))
    if node is None:
        return
    out.append(node)
    if depth > 12 or node["role"] in ("menu bar",):
        return
    for i in range(safe(lambda: acc.childCount, 0)):
        child = safe(lambda: acc.getChildAtIndex(i))
        if child is not None:
            walk(child, path + [i], out, depth + 1)


def key_binding(acc):
    try:
        a = acc.queryAction()
        return a.getKeyBinding(0) if a.nActions else ""
    except NotImplementedError:
        return ""


def menus_of(window):
    """The menu bar's menus, each with its access key and its items' names and keys."""
    nodes = []
    walk(window, [], nodes)
    bar = window
    for node in nodes:
        if node["role"] == "menu bar":
            for i in node["path"]:
                bar = bar.getChildAtIndex(i)
            break
    else:
        return []
    menus = []
    for i in range(bar.childCount):
        menu = bar.getChildAtIndex(i)
        items = []
        popup = menu.getChildAtIndex(0) if menu.childCount else None
        for j in range(popup.childCount if popup is not None else 0):
            item = popup.getChildAtIndex(j)
            if item.getRoleName() != "separator":
                items.append({"name": item.name, "key": key_binding(item)})
        menus.append({"name": menu.name, "key": key_binding(menu), "items": items})
    return menus


def game():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and safe(lambda: app.name) == "Pipstack":
            return app
    return None


def top_window(title, prefix=False):
    app = game()
    if app is None:
        return None
    app.clearCache()
    for i in range(app.childCount):
        w = safe(lambda: app.getChildAtIndex(i))
        name = safe(lambda: w.name, "") if w is not None else ""
        if (name.startswith(title) if prefix else name == title) and \
                "showing" in safe(lambda: states(w), []):
            return w
    return None


def on_event(event):
    source = event.source
    # The event names the object that changed, not the new text: read it now,
    # past the client library's cache, as a screen reader does.
    safe(lambda: source.clearCache())
    seen.append({
        "type": event.type,
        "name": safe(lambda: source.name, ""),
        "description": safe(lambda: source.description, ""),
        "role": safe(lambda: source.getRoleName(), ""),
        "detail1": event.detail1,
        "data": event.any_data if isinstance(event.any_data, (str, int)) else None,
    })


def answer(request):
    cmd = request.get("cmd")
    if cmd == "events":
        events = list(seen)
        seen.clear()
        return {"events": events}
    if cmd == "window":
        w = top_window(request["title"], request.get("prefix", False))
        if w is None:
            return {"found": False}
        w.clearCache()
        nodes = []
        walk(w, [], nodes)
        return {"found": True, "nodes": nodes}
    if cmd == "windows":
        app = game()
        if app is None:
            return {"windows": []}
        app.clearCache()
        windows = []
        for i in range(app.childCount):
            w = safe(lambda: app.getChildAtIndex(i))
            if w is not None:
                w.clearCache()
                windows.append(safe(lambda: w.name, ""))
        return {"windows": windows}
    if cmd == "action":
        w = top_window(request["title"])
        if w is None:
            return {"done": False}
        acc = w
        for i in request["path"]:
            acc = acc.getChildAtIndex(i)
        a = acc.queryAction()
        for i in range(a.nActions):
            if a.getName(i) == request["action"]:
                return {"done": bool(a.doAction(i))}
        return {"done": False}
    if cmd == "menus":
        w = top_window(request["title"])
        if w is None:
            return {"found": False}
        w.clearCache()
        return {"found": True, "menus": menus_of(w)}
    if cmd == "texts":
        # Every showing window of the title, a message box beside the game's own.
        app = game()
        if app is None:
            return {"texts": []}
        app.clearCache()
        texts = []
        for i in range(app.childCount):
            w = safe(lambda: app.getChildAtIndex(i))
            if w is None or safe(lambda: w.name, "") != request["title"] or \
                    "showing" not in safe(lambda: states(w), []):
                continue
            w.clearCache()
            nodes = []
            walk(w, [], nodes)
            texts += [n["name"] for n in nodes if n["name"]]
            texts += [n["text"] for n in nodes if n.get("text")]
        return {"texts": texts}
    return {"error": "unknown command %r" % cmd}


def on_input(fd, condition):
    line = sys.stdin.readline()
    if not line:
        pyatspi.Registry.stop()
        return False
    try:
        reply(answer(json.loads(line)))
    except Exception as e:  # the test reads the failure
        reply({"error": repr(e)})
    return True


def wait_for_bus(seconds):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "NameHasOwner",
                              GLib.Variant("(s)", ("org.a11y.Bus",)),
                              GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, -1, None)
        if owned.unpack()[0]:
            return True
        time.sleep(0.1)
    return False


def main():
    if not wait_for_bus(60):
        reply({"ready": False, "error": "no accessibility bus (org.a11y.Bus) on the session bus"})
        return 1
    pyatspi.Registry.getDesktop(0)
    pyatspi.Registry.registerEventListener(on_event, *EVENTS)
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
    reply({"ready": True})
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
