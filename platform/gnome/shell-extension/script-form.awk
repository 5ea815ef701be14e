# Writes the script that GNOME Shell 43 and 44 load from extension.js, the module that 45 and
# later load: its GObject imports become one read of imports.gi, the extension's class is no
# longer exported nor derived from Extension (init() makes it), and the folder it is in comes
# from extensionUtils instead of the class. Any other import or export has no rewriting here
# and fails the run (status 1) rather than give GNOME Shell 43 and 44 a script they would
# fail on.
#
#   awk -f script-form.awk extension.js > script.js

function fail(why) {
  print "install-shell-extension: " why > "/dev/stderr"
  failed = 1
  exit 1
}

# import GLib from 'gi://GLib';
/^import / && NF == 4 && $3 == "from" && $4 == "'gi://" $2 "';" {
  if (gi == "") gi_line = NR
  else dropped[NR] = 1
  gi = gi (gi == "" ? "" : ", ") $2
  next
}

$0 == "import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';" {
  dropped[NR] = 1
  next
}

/^export default class [A-Za-z_$][A-Za-z0-9_$]* extends Extension \{$/ && extension == "" {
  extension = $4
  lines[NR] = "class " extension " {"
  next
}

/^(import|export)[ {*]/ { fail("no script form for line " NR ": " $0) }

# Inside the extension's class: this.dir is what extensionUtils tells a script.
extension != "" && /this\.dir([^A-Za-z0-9_$]|$)/ {
  indent = $0
  sub(/[^ ].*/, "", indent)
  line = $0
  gsub(/this\.dir/, "self.dir", line)
  lines[NR] = indent "const self = imports.misc.extensionUtils.getCurrentExtension();\n" line
  next
}

{ lines[NR] = $0 }

END {
  if (failed) exit 1
  if (extension == "") fail("no exported class derived from Extension")
  if (gi_line) lines[gi_line] = "const {" gi "} = imports.gi;"
  for (i = 1; i <= NR; ++i)
    if (!(i in dropped)) print lines[i]
  print ""
  print "function init() {"
  print "    return new " extension "();"
  print "}"
}
