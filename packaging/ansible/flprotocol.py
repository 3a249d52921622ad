# Ansible module: settles the Halvora upgrade protocol through the flprotocol
# command line, which does the work and says what it did in JSON.

DOCUMENTATION = r"""
module: flprotocol
short_description: Settle the Halvora upgrade protocol on HTTP or FTP
description:
  - Runs C(flprotocol --set PROTOCOL --json) on the Wine prefix, as the user
    the task runs as (set C(become_user) to the prefix's owner).
  - In check mode it runs C(--check) and writes nothing; in diff mode it
    shows the protocol before and after.
options:
  protocol:
    description: The protocol to settle on.
    required: true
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
"""

RETURN = r"""
before:
  description: The stored protocol before the run, as it is stored.
  type: str
after:
  description: The protocol afterwards (in check mode, what it would be).
  type: str
prefix:
  description: The Wine prefix used.
  type: str
config:
  description: The host's configuration file, its C(windows) and C(linux) paths.
  type: dict
"""

import json
import os

from ansible.module_utils.basic import AnsibleModule


def Text(Value):
    """A path as the utility's JSON gives it: a string, or an array of its
    bytes when it is not valid UTF-8."""
    if isinstance(Value, list):
        return os.fsdecode(bytes(Value))
    return Value


def main():
    Module = AnsibleModule(
        argument_spec=dict(
            protocol=dict(type="str", required=True, choices=["http", "ftp"]),
            prefix=dict(type="path"),
            executable=dict(type="str", default="flprotocol"),
        ),
        supports_check_mode=True,
    )
    Params = Module.params
    Args = [Params["executable"], "--set", Params["protocol"], "--json"]
    if Params["prefix"]:
        Args += ["--prefix", Params["prefix"]]
    if Module.check_mode:
        Args.append("--check")
    Code, Out, Err = Module.run_command(Args)
    try:
        Result = json.loads(Out)
    except ValueError:
        Module.fail_json(msg=Err.strip() or "flprotocol gave no answer", rc=Code, changed=False)
    if Code != 0 or "error" in Result:
        Error = Result.get("error", {})
        Module.fail_json(
            msg=Error.get("message", Err.strip()),
            rc=Error.get("code", Code),
            kind=Error.get("kind"),
            path=Text(Error.get("path")),
            changed=False,
        )
    Config = Result["config"]
    Answer = dict(
        changed=bool(Result["changed"]),
        before=Result["before"],
        after=Result["after"],
        prefix=Text(Result["prefix"]),
        config=dict(windows=Text(Config["windows"]), linux=Text(Config["linux"])),
    )
    if Module._diff:
        Answer["diff"] = dict(
            before="protocol: %s\n" % Result["before"],
            after="protocol: %s\n" % Result["after"],
            before_header=Answer["config"]["linux"],
            after_header=Answer["config"]["linux"],
        )
    Module.exit_json(**Answer)


if __name__ == "__main__":
    main()
