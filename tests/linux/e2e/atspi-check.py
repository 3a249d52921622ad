"""What a screen reader finds over AT-SPI in the running utility: the
application by its title, the window as a dialog by its caption, the button
by its caption, and the protocol field named after and labelled by the text
beside it. Prints what is wrong and exits 1; exits 0 when all is as expected."""
import sys
import time

import pyatspi


def find_application(name):
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.1)
    return None


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


def targets(accessible, relation):
    for found in accessible.getRelationSet():
        if found.getRelationType() == relation:
            return [found.getTarget(i) for i in range(found.getNTargets())]
    return []


def main():
    problems = []
    app = find_application("FL Protocol")
    if app is None:
        names = [a.name for a in pyatspi.Registry.getDesktop(0) if a is not None]
        print(f"no application named 'FL Protocol' among {names}")
        return 1
    windows = [w for w in app if w.getRole() == pyatspi.ROLE_DIALOG]
    if len(windows) != 1 or windows[0].name != "Freshlane Protocol":
        print(f"windows: {[(w.getRoleName(), w.name) for w in app]}")
        return 1
    window = windows[0]
    controls = list(window)
    buttons = [c for c in controls if c.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    texts = [c for c in controls if c.getRole() == pyatspi.ROLE_TEXT]
    if [b.name for b in buttons] != ["Change to use http"]:
        problems.append(f"buttons: {[b.name for b in buttons]}")
    if [text_of(t) for t in texts] != ["The current protocol:", "ftp"]:
        problems.append(f"texts: {[text_of(t) for t in texts]}")
    else:
        label, value = texts
        if value.name != "The current protocol":
            problems.append(f"the protocol field is named {value.name!r}")
        labelled_by = targets(value, pyatspi.RELATION_LABELLED_BY)
        if [text_of(t) for t in labelled_by] != ["The current protocol:"]:
            problems.append("the protocol field is not labelled by the text beside it")
        label_for = targets(label, pyatspi.RELATION_LABEL_FOR)
        if [text_of(t) for t in label_for] != ["ftp"]:
            problems.append("the label does not name the protocol field")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


sys.exit(main())
