// Lanternmoss's window reporter for GNOME Shell 43 and 44 (script extensions), installed
// there as extension.js. It is extension.js for GNOME Shell 45 and later, loaded the older
// way: keep the two alike.
const {GLib, Gio, Shell} = imports.gi;
const OBJECT_PATH = '/com/velmora/Lanternmoss/ActiveWindow';
const INTERFACE = `<node>
  <interface name="com.velmora.Lanternmoss.ActiveWindow">
    <method name="GetActiveWindow"><arg type="a{sv}" direction="out" name="window"/></method>
    <signal name="ActiveWindowChanged"><arg type="a{sv}" name="window"/></signal>
  </interface>
</node>`;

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

class ActiveWindowReporter {
    constructor() {
        this._window = null;
        this._windowSignals = [];
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._object.export(Gio.DBus.session, OBJECT_PATH);
        this._focusSignal = global.display.connect('notify::focus-window', () => this._follow());
        this._follow();
    }

    GetActiveWindow() {
        return describe(this._window);
    }

    _follow() {
        this._release();
        this._window = global.display.focus_window;
        if (this._window) {
            this._windowSignals = ['notify::title', 'notify::wm-class'].map(
                name => this._window.connect(name, () => this._emit()));
        }
        this._emit();
    }

    _release() {
        for (const id of this._windowSignals)
            this._window.disconnect(id);
        this._windowSignals = [];
        this._window = null;
    }

    _emit() {
        this._object.emit_signal('ActiveWindowChanged',
            new GLib.Variant('(a{sv})', [describe(this._window)]));
    }

    destroy() {
        global.display.disconnect(this._focusSignal);
        this._release();
        this._object.unexport();
    }
}

class LanternmossExtension {
    enable() {
        this._reporter = new ActiveWindowReporter();
    }

    disable() {
        this._reporter.destroy();
        this._reporter = null;
    }
}

function init() {
    return new LanternmossExtension();
}
