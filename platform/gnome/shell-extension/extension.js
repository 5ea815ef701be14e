// Lanternmoss's window reporter for GNOME Shell.
//
// Mutter tells no other program which window has the focus, so this extension, running
// inside the Shell, tells Lanternmoss over the Shell's own session-bus connection: at the
// object /com/velmora/Lanternmoss/ActiveWindow of org.gnome.Shell, a connection Subscribes
// and is then sent ActiveWindowChanged when the focus or the focused window's title or class
// changes, until it Unsubscribes or leaves the bus; GetActiveWindow answers subscribers only.
// It reads nothing else of the Shell and exports nothing else.
//
// Kept as the module that GNOME Shell 45 and later load. For GNOME Shell 43 and 44, which load
// a script, install-shell-extension writes it with only the lines that load it rewritten: the
// imports, the class's export and the extension's folder.
import GLib from 'gi://GLib';
import Gio from 'gi://Gio';
import Shell from 'gi://Shell';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

const OBJECT_PATH = '/com/velmora/Lanternmoss/ActiveWindow';
const INTERFACE_NAME = 'com.velmora.Lanternmoss.ActiveWindow';

// The interface, from the XML file installed beside this one (the one description of it),
// read once for the life of the Shell. GLib keeps a lookup table of each interface description
// that an exported object uses, and never takes it back when the description is freed: one read
// again at each enable could be given the address of the last one's, collected meanwhile, and
// meet its stale table, so that the object exported again answered "No such method" (or worse).
let interfaceInfo = null;

function activeWindowInterface(folder) {
    if (interfaceInfo === null) {
        const [, bytes] = folder.get_child(`${INTERFACE_NAME}.xml`).load_contents(null);
        interfaceInfo = Gio.DBusInterfaceInfo.new_for_xml(new TextDecoder().decode(bytes));
    }
    return interfaceInfo;
}

// The focused window as a dictionary: id (t), wm_class and wm_class_instance (s), app_id
// (s, the desktop id), title (s), pid (i). A value the window does not have is left out;
// no window gives an empty dictionary.
function describe(window) {
    const fields = {};
    if (!window)
        return fields;
    const text = (key, value) => {
        if (typeof value === 'string' && value !== '')
            fields[key] = new GLib.Variant('s', value);
    };
    fields.id = new GLib.Variant('t', window.get_id());
    text('wm_class', window.get_wm_class());
    text('wm_class_instance', window.get_wm_class_instance());
    // A window the tracker cannot match to a desktop entry gets an id of the form "window:N".
    const app = Shell.WindowTracker.get_default().get_window_app(window);
    const appID = app ? app.get_id() : null;
    text('app_id', appID && !appID.startsWith('window:') ? appID : window.get_gtk_application_id());
    text('title', window.get_title());
    const pid = window.get_pid();
    if (pid > 0)
        fields.pid = new GLib.Variant('i', pid);
    return fields;
}

// Tells the connections that subscribed, and no other, which window has the focus: each
// change is a signal addressed to each subscriber, never broadcast. The focus is followed
// only while someone subscribes; a subscriber that unsubscribes or leaves the bus is
// forgotten.
class ActiveWindowReporter {
    constructor(info) {
        this._subscribers = new Map();
        this._window = null;
        this._windowSignals = [];
        this._focusSignal = 0;
        this._object = Gio.DBusExportedObject.wrapJSObject(info, this);
        this._object.export(Gio.DBus.session, OBJECT_PATH);
    }

    SubscribeAsync(parameters, invocation) {
        const sender = invocation.get_sender();
        if (!this._subscribers.has(sender)) {
            const watch = Gio.bus_watch_name_on_connection(Gio.DBus.session, sender,
                Gio.BusNameWatcherFlags.NONE, null, () => this._unsubscribe(sender));
            this._subscribers.set(sender, watch);
        }
        if (this._focusSignal === 0) {
            this._focusSignal = global.display.connect('notify::focus-window', () => this._follow(true));
            this._follow(false);
        }
        invocation.return_value(new GLib.Variant('(a{sv})', [describe(this._window)]));
    }

    UnsubscribeAsync(parameters, invocation) {
        this._unsubscribe(invocation.get_sender());
        invocation.return_value(null);
    }

    GetActiveWindowAsync(parameters, invocation) {
        if (!this._subscribers.has(invocation.get_sender())) {
            invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
                'The active window is told only to a connection that subscribed');
            return;
        }
        invocation.return_value(new GLib.Variant('(a{sv})', [describe(this._window)]));
    }

    _unsubscribe(subscriber) {
        const watch = this._subscribers.get(subscriber);
        if (watch === undefined)
            return;
        Gio.bus_unwatch_name(watch);
        this._subscribers.delete(subscriber);
        if (this._subscribers.size === 0)
            this._stopFollowing();
    }

    _follow(emit) {
        this._release();
        this._window = global.display.focus_window;
        if (this._window) {
            this._windowSignals = ['notify::title', 'notify::wm-class'].map(
                name => this._window.connect(name, () => this._emit()));
        }
        if (emit)
            this._emit();
    }

    _release() {
        for (const id of this._windowSignals)
            this._window.disconnect(id);
        this._windowSignals = [];
        this._window = null;
    }

    _stopFollowing() {
        if (this._focusSignal !== 0)
            global.display.disconnect(this._focusSignal);
        this._focusSignal = 0;
        this._release();
    }

    _emit() {
        const fields = describe(this._window);
        for (const subscriber of this._subscribers.keys()) {
            Gio.DBus.session.emit_signal(subscriber, OBJECT_PATH, INTERFACE_NAME, 'ActiveWindowChanged',
                new GLib.Variant('(a{sv})', [fields]));
        }
    }

    destroy() {
        for (const watch of this._subscribers.values())
            Gio.bus_unwatch_name(watch);
        this._subscribers.clear();
        this._stopFollowing();
        this._object.unexport();
    }
}

export default class LanternmossExtension extends Extension {
    enable() {
        this._reporter = new ActiveWindowReporter(activeWindowInterface(this.dir));
    }

    // Also after an enable() that failed half-way, which left no reporter.
    disable() {
        this._reporter?.destroy();
        this._reporter = null;
    }
}
