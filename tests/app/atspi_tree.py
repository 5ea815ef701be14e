#!/usr/bin/python3
# Prints one application's accessible tree as a screen reader reads it through AT-SPI, as JSON:
# each object with its role, name, description, states, action names and children, and for a
# form's fields (combo boxes, text fields) the names of what labels them and their text. The application is
# named by the first argument; the bus is the one AT_SPI_BUS_ADDRESS names.
# Exits 3 when the application is not (yet) on the bus.

import json
import sys

import pyatspi

# The roles whose label a screen reader takes from their labelled-by relation.
LABELLED_ROLES = {"combo box", "text"}


def role_name(accessible):
    # AT-SPI 2.52 and later call a push button "button"; the tests know the role by its one name.
    if accessible.getRole() == pyatspi.ROLE_PUSH_BUTTON:
        return "push button"
    return accessible.getRoleName()


def describe(accessible):
    entry = {
        "role": role_name(accessible),
        "name": accessible.name or "",
        "description": accessible.description or "",
        "states": sorted(pyatspi.stateToString(state) for state in accessible.getState().getStates()),
        "actions": [],
    }
    try:
        action = accessible.queryAction()
        entry["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    if entry["role"] in LABELLED_ROLES:
        entry["labelledBy"] = [
            relation.getTarget(i).name or ""
            for relation in accessible.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(relation.getNTargets())
        ]
        try:
            text = accessible.queryText()
            entry["text"] = text.getText(0, text.characterCount)
        except NotImplementedError:
            entry["text"] = None
    entry["children"] = [describe(child) for child in accessible if child is not None]
    return entry


def main():
    wanted = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is not None and application.name == wanted:
            json.dump(describe(application), sys.stdout)
            return 0
    return 3


if __name__ == "__main__":
    sys.exit(main())
