// Runs the Shell extension's script form (as install-shell-extension writes it for GNOME Shell 43)
// outside the Shell, in gjs on the session bus: enables it, subscribes from a connection of its
// own, disables it and collects the garbage, again and again, as a user who turns the extension
// off and on does over a day. Prints one line per Subscribe that was not answered as the
// interface says, then "cycles N failures M".
//
//   gjs extension-reenable.js FOLDER CYCLES
//
// FOLDER holds the installed extension.js and its interface's XML. The Shell's own objects are
// stood in for by what the reporter touches with no window in front: the display's focus.
const {Gio, GLib} = imports.gi;
const System = imports.system;

const [folder, cyclesText] = ARGV;
const cycles = Number(cyclesText);
const source = new TextDecoder().decode(Gio.File.new_for_path(`${folder}/extension.js`).load_contents(null)[1]);

const display = {
    focus_window: null,
    connect() {
        return 1;
    },
    disconnect() {},
};
const shellImports = {
    gi: {GLib, Gio, Shell: null},
    misc: {extensionUtils: {getCurrentExtension: () => ({dir: Gio.File.new_for_path(folder)})}},
};
const extension = new Function('imports', 'global', `${source}\nreturn init();`)(shellImports, {display});

const address = GLib.getenv('DBUS_SESSION_BUS_ADDRESS');
const caller = Gio.DBusConnection.new_for_address_sync(address,
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, null, null);
const context = GLib.MainContext.default();

function subscribe() {
    let answer = null;
    caller.call(Gio.DBus.session.get_unique_name(), '/com/velmora/Lanternmoss/ActiveWindow',
        'com.velmora.Lanternmoss.ActiveWindow', 'Subscribe', null, null, Gio.DBusCallFlags.NONE, 5000, null,
        (connection, result) => {
            try {
                answer = connection.call_finish(result).get_type_string();
            } catch (error) {
                answer = error.message;
            }
        });
    while (answer === null)
        context.iteration(true);
    return answer;
}

let failures = 0;
for (let cycle = 0; cycle < cycles; cycle++) {
    extension.enable();
    const answer = subscribe();
    if (answer !== '(a{sv})') {
        failures++;
        print(`cycle ${cycle}: ${answer}`);
    }
    extension.disable();
    System.gc();
}
print(`cycles ${cycles} failures ${failures}`);
