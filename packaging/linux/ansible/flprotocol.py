# Ansible module: settles the Halvora upgrade protocol through the flprotocol
# command line, which does the work and says what it did in JSON; without a
# protocol it only reads the state.

DOCUMENTATION = r"""
module: flprotocol
short_description: Settle the Halvora upgrade protocol on HTTP or FTP, or read it
description:
  - Runs C(flprotocol --set PROTOCOL --json) on the Wine prefix, as the user
    the task runs as (set C(become_user) to the prefix's owner).
  - Without C(protocol) it runs C(flprotocol --status --json), changes
    nothing, and returns the same state.
  - In check mode it runs C(--check) and writes nothing; a write that would be
    refused fails with C(would fail:) and the reason. In diff mode it shows
    the lines of C([Freshlane]) that change (C(Protocol=), C(InitDir=)) under
    the file's Linux path and the section's name.
  - The utility's warnings, such as a Wine server running for the prefix,
    are returned as the task's warnings, on a failure too.
options:
  protocol:
    description:
      - The protocol to settle on. Without it the state is only read.
    choices: [http, ftp]
    type: str
  prefix:
    description:
      - The Wine prefix holding Halvora, an absolute path. Without it the
        utility looks for one as it does on the command line.
    type: path
  executable:
    description: The flprotocol program.
    default: flprotocol
    type: str
"""

EXAMPLES = r"""
- name: Switch Halvora to HTTP
  become: true
  become_user: alice
  flprotocol:
    protocol: http
    prefix: /home/alice/.wine

- name: Read the protocol Halvora uses
  become: true
  become_user: alice
  flprotocol:
    prefix: /home/alice/.wine
  register: halvora
"""

RETURN = r"""
before:
  description: The protocol the stored value meant before the run, as the window shows it.
  returned: success
  type: str
  sample: ftp
after:
  description: The protocol the stored value means afterwards (in check mode, would mean).
  returned: success
  type: str
  sample: http
stored_before:
  description: The keys C(Protocol) and C(InitDir) as they were stored, null when absent.
  returned: success
  type: dict
  sample: {"Protocol": "FTP", "InitDir": null}
stored_after:
  description: The keys as they are stored afterwards (in check mode, would be).
  returned: success
  type: dict
  sample: {"Protocol": "http", "InitDir": "korvane/oBRX"}
version:
  description: The host's version, from its configuration file.
  returned: success, and a failure once the version has been read
  type: str
  sample: "5"
prefix:
  description: The Wine prefix used.
  returned: success
  type: str
config:
  description: The host's configuration file, its C(windows) and C(linux) paths.
  returned: success
  type: dict
wineserver_running:
  description: Whether a Wine server was found running for the prefix.
  returned: success
  type: bool
rc:
  description: The utility's exit code.
  returned: failure
  type: int
  sample: 3
kind:
  description:
    - The word that names the exit code, as C(flprotocol --help) and the
      manual page list them.
  returned: failure, when the utility answered
  type: str
  sample: not-installed
fault_path:
  description: The file or folder that the failure concerns, or null.
  returned: failure, when the utility answered
  type: str
"""

import json
import os

from ansible.module_utils.basic import AnsibleModule

# The keys of [Freshlane] that a switch settles, in the order of the file.
Keys = ("Protocol", "InitDir")


def Text(Value):
    """A path or value as the utility's JSON gives it: a string, or an array
    of its bytes when it is not valid UTF-8."""
    if isinstance(Value, list):
        return os.fsdecode(bytes(Value))
    return Value


def Stored(Value):
    """The stored keys as the utility's JSON gives them, null when absent."""
    return {Key: Text(Value.get(Key)) for Key in Keys}


def Section(StoredKeys):
    """The lines of [Freshlane] that the keys make; an absent key makes none.
    The section's own line is in the diff's header: the utility does not say
    whether the file holds the section, and a switch to HTTP may add it."""
    return "".join("%s=%s\n" % (Key, StoredKeys[Key]) for Key in Keys if StoredKeys[Key] is not None)


def Messages(Err, Failure=None):
    """The utility's messages on standard error, one a message: a line that
    starts with spaces goes on the one before; the program's name and the
    word "warning:" or "note:" are left off. The failure's own message, and
    the hint to --help that follows a usage error, are the task's msg, not
    warnings."""
    Found = []
    for Line in Err.splitlines():
        if Line.startswith(" ") and Found:
            Found[-1] += "\n" + Line
            continue
        for Start in ("flprotocol: ", "warning: ", "note: "):
            if Line.startswith(Start):
                Line = Line[len(Start):]
        if Line:
            Found.append(Line)
    return [M for M in Found if M != Failure and not (Failure and M.startswith("Try '"))]


def main():
    Module = AnsibleModule(
        argument_spec=dict(
            protocol=dict(type="str", choices=["http", "ftp"]),
            prefix=dict(type="path"),
            executable=dict(type="str", default="flprotocol"),
        ),
        supports_check_mode=True,
    )
    Params = Module.params
    if Params["protocol"]:
        Args = [Params["executable"], "--set", Params["protocol"], "--json"]
        if Module.check_mode:
            Args.append("--check")
    else:
        Args = [Params["executable"], "--status", "--json"]
    if Params["prefix"]:
        Args += ["--prefix", Params["prefix"]]
    Code, Out, Err = Module.run_command(Args)
    try:
        Result = json.loads(Out)
    except ValueError:
        Module.fail_json(msg=Err.strip() or "flprotocol gave no answer", rc=Code, changed=False)
    if Code != 0 or "error" in Result:
        Error = Result.get("error", {})
        for Message in Messages(Err, Error.get("message", Err.strip())):
            Module.warn(Message)
        Module.fail_json(
            msg=Error.get("message", Err.strip()),
            rc=Error.get("code", Code),
            kind=Error.get("kind"),
            fault_path=Text(Error.get("path")),
            version=Text(Error.get("version")),
            changed=False,
        )
    for Message in Messages(Err):
        Module.warn(Message)
    Config = Result["config"]
    Answer = dict(
        changed=bool(Result["changed"]),
        before=Result["before"],
        after=Result["after"],
        stored_before=Stored(Result["stored_before"]),
        stored_after=Stored(Result["stored_after"]),
        version=Text(Result["version"]),
        prefix=Text(Result["prefix"]),
        config=dict(windows=Text(Config["windows"]), linux=Text(Config["linux"])),
        wineserver_running=bool(Result["wineserver_running"]),
    )
    if Module._diff and Params["protocol"]:
        Answer["diff"] = dict(
            before=Section(Answer["stored_before"]),
            after=Section(Answer["stored_after"]),
            before_header=Answer["config"]["linux"] + " [Freshlane]",
            after_header=Answer["config"]["linux"] + " [Freshlane]",
        )
    Module.exit_json(**Answer)


if __name__ == "__main__":
    main()
