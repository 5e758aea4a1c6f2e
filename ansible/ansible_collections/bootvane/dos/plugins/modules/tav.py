#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: tav
short_description: Switch a DOS machine's boot files to one of TAV's configurations
version_added: "1.0.0"
description:
  - Makes the named configuration of Bootvane's C(tav) the active one of a DOS machine, a
    drive directory, a disk image or a mounted FAT partition, the way C(tav --activate)
    does it, and restarts the machine.
  - C(tav --check) runs first; when a file that the configuration's CONFIG.SYS loads or its
    AUTOEXEC.BAT starts is missing, the module fails with its lines and writes nothing.
  - Nothing is written and no restart is made when the configuration is already the active
    one and the root AUTOEXEC.BAT and CONFIG.SYS are its pair byte for byte (C(tav --list
    --json) and C(tav --diff)).
  - In check mode only C(tav --check), C(tav --list --json) and C(tav --diff) run; they read
    the drive and never write to it.
  - With C(--diff) the change of the root files is shown as a unified diff, from the root
    files to the configuration's pair.
  - A password is given to C(tav) on its standard input, never on its command line.
author:
  - Bootvane developers (!UNKNOWN)
options:
  name:
    description:
      - The configuration's file name, as C(tav --list) shows it (C(GAMES)); case does not
        matter.
    type: str
    required: true
  password:
    description:
      - The configuration's password, for a configuration that has one.
      - Keep it in a vault; it is never logged and never shown in the task's result.
    type: str
  drives:
    description:
      - The drive map, as C(BOOTVANE_DRIVES) gives it (C(C=/srv/dos/pc01/c), C(C=/srv/dos/pc01.img)).
      - Without it the C(BOOTVANE_DRIVES) of the task's environment holds.
    type: str
  cwd:
    description:
      - The DOS drive and directory C(tav) starts in, as C(BOOTVANE_CWD) gives it; TAV's
        home directory, such as C(C:\TAV).
      - Without it the C(BOOTVANE_CWD) of the task's environment holds.
    type: str
  restart:
    description:
      - When true, the restart program that C(BOOTVANE_RESTART) of the task's environment
        names restarts the machine after the switch, and its own success is the task's.
      - When false, or without C(BOOTVANE_RESTART), C(tav) ends with the restart request
        (exit status 80 warm, 81 cold) and the machine is not restarted;
        I(restart_requested) tells a handler to do it.
    type: bool
    default: true
  tav:
    description:
      - The C(tav) program, a path or a name looked up on C(PATH).
    type: str
    default: tav
attributes:
  check_mode:
    description: Reads the drive only, and reports whether the configuration would be switched.
    support: full
  diff_mode:
    description: Shows how the root AUTOEXEC.BAT and CONFIG.SYS would change, as a unified diff.
    support: full
notes:
  - Check mode cannot try the password; the activation itself refuses a wrong one.
  - When the root files were changed by hand since the last activation, C(tav --activate)
    refuses to switch (start TAV on the machine to reconcile them); check mode finds this too.
requirements:
  - Bootvane's C(tav) on the managed host
'''

EXAMPLES = r'''
- name: Switch the machine to GAMES and boot it
  bootvane.dos.tav:
    name: GAMES
    drives: C=/srv/dos/pc01/c
    cwd: 'C:\TAV'
    password: "{{ configuration_password }}"
  environment:
    BOOTVANE_RESTART: /usr/share/bootvane/dosbox-restart
    BOOTVANE_DOSBOX_HEADLESS: "1"

- name: Switch a disk image's machine, leaving the restart to a handler
  bootvane.dos.tav:
    name: work
    drives: C=/srv/dos/pc02.img
    cwd: 'C:\TAV'
    restart: false
  register: switch
  notify: Start the emulator

- name: See what would change, without writing anything
  bootvane.dos.tav:
    name: GAMES
    drives: C=/srv/dos/pc01/c
    cwd: 'C:\TAV'
  check_mode: true
  diff: true
'''

RETURN = r'''
name:
  description: The configuration's file name, in capitals as TAV keeps it.
  returned: always
  type: str
  sample: GAMES
configurations:
  description:
    - The configurations of the machine as C(tav --list --json) gives them, after the switch
      (in check mode, as they are).
  returned: when the configurations could be listed
  type: list
  elements: dict
  sample:
    - slot: 3
      description: Games - Maximum Conventional Memory
      fileName: GAMES
      autoexec: {name: GAMES.A03, path: 'C:\TAV\GAMES.A03', size: 112, date: 01/04/27, time: 11:14a}
      config: {name: GAMES.C03, path: 'C:\TAV\GAMES.C03', size: 84, date: 01/04/27, time: 11:14a}
      hasPassword: true
      active: true
missing:
  description: The lines of C(tav --check), one a missing file, when the check stopped the switch.
  returned: when a file is missing
  type: list
  elements: str
  sample:
    - 'C:\TAV\GAMES.C03:3: DEVICE=C:\DOS\EMM386.EXE NOEMS: C:\DOS\EMM386.EXE not found'
restart_requested:
  description:
    - True when C(tav) switched the root files and ended with its restart request (exit status
      80 or 81) without a restart program; the machine still runs on the old files until
      something restarts it.
  returned: always
  type: bool
  sample: true
restart:
  description: The kind of restart the request asks for, C(warm) or C(cold).
  returned: when restart_requested is true
  type: str
  sample: warm
restarted:
  description: True when the restart program of C(BOOTVANE_RESTART) ran after the switch and succeeded.
  returned: always
  type: bool
  sample: false
exit_status:
  description:
    - The exit status of C(tav --activate), or of the restart program that took its place.
    - Not called rc, for Ansible fails a task whose rc is not 0, and 80 and 81 are a switch.
  returned: when the activation ran
  type: int
  sample: 80
stdout_lines:
  description: What C(tav --activate) (and a restart program) wrote on standard output.
  returned: when the activation ran
  type: list
  elements: str
  sample: ['Copying C:\TAV\GAMES.A03 to C:\AUTOEXEC.BAT', 'Warm restart requested.']
stderr_lines:
  description: What C(tav --activate) (and a restart program) wrote on standard error.
  returned: when the activation ran
  type: list
  elements: str
  sample: []
'''

import json
import os

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.bootvane.dos.plugins.module_utils.reversed_diff import (
    reversed_unified_diff,
)

SWITCHED_STATUSES = {80: 'warm', 81: 'cold'}


class Tav(object):
    """Runs the tav program of the module's options and fails the task with its own lines."""

    def __init__(self, module):
        self.module = module
        self.program = module.params['tav']
        if os.sep not in self.program:
            found = module.get_bin_path(self.program)
            if found is None:
                module.fail_json(msg='%s is not on PATH (give the program in the tav option)'
                                 % self.program)
            self.program = found

    def run(self, *args, **kwargs):
        rc, out, err = self.module.run_command([self.program] + list(args),
                                               errors='surrogate_or_replace', **kwargs)
        return rc, out.splitlines(), err.splitlines()

    def fail(self, command, rc, err, **result):
        lines = [line for line in err if line]
        result.update(exit_status=rc, stderr_lines=err)
        self.module.fail_json(msg='tav %s ended with status %d: %s'
                              % (command, rc, '; '.join(lines) or 'no reason given'), **result)

    def configurations(self, **result):
        rc, out, err = self.run('--list', '--json')
        if rc != 0:
            self.fail('--list --json', rc, err, **result)
        try:
            return json.loads('\n'.join(out))
        except ValueError as e:
            self.module.fail_json(msg='tav --list --json gave no JSON list: %s' % e, **result)

    def diff(self, configuration, **result):
        """tav --diff NAME: the diff's lines, or None when the root files are NAME's pair."""
        rc, out, err = self.run('--diff', configuration)
        if rc == 0:
            return None
        if rc == 1:
            return out
        self.fail('--diff ' + configuration, rc, err, **result)


def entry_named(configurations, name):
    for entry in configurations:
        if entry.get('fileName') == name:
            return entry
    return None


def active_entry(configurations):
    for entry in configurations:
        if entry.get('active'):
            return entry
    return None


def main():
    module = AnsibleModule(
        argument_spec=dict(
            name=dict(type='str', required=True),
            password=dict(type='str', no_log=True),
            drives=dict(type='str'),
            cwd=dict(type='str'),
            restart=dict(type='bool', default=True),
            tav=dict(type='str', default='tav'),
        ),
        supports_check_mode=True,
    )
    name = module.params['name'].upper()
    if module.params['drives'] is not None:
        os.environ['BOOTVANE_DRIVES'] = module.params['drives']
    if module.params['cwd'] is not None:
        os.environ['BOOTVANE_CWD'] = module.params['cwd']
    hook = os.environ.get('BOOTVANE_RESTART', '') if module.params['restart'] else ''
    if not module.params['restart']:
        # Without a restart program tav ends with its restart request instead.
        os.environ.pop('BOOTVANE_RESTART', None)

    result = dict(changed=False, name=name, restart_requested=False, restarted=False)
    tav = Tav(module)

    rc, out, err = tav.run('--check', name)
    if rc == 1:
        module.fail_json(msg='%s cannot boot on this machine: %s' % (name, '; '.join(out)),
                         missing=out, **result)
    if rc != 0:
        tav.fail('--check ' + name, rc, err, **result)

    configurations = tav.configurations(**result)
    result['configurations'] = configurations
    entry = entry_named(configurations, name)
    if entry is None:
        module.fail_json(msg='no configuration %s (tav --list shows them)' % name, **result)
    differences = tav.diff(name, **result)
    if entry.get('active') and differences is None:
        module.exit_json(**result)

    result['changed'] = True
    if module._diff:
        result['diff'] = dict(prepared='\n'.join(reversed_unified_diff(differences or [])))
    if module.check_mode:
        # tav --activate compares the root files with the active configuration first and
        # refuses to switch when they differ.
        active = active_entry(configurations)
        if active is not None:
            own = differences if active is entry else tav.diff(active['fileName'], **result)
            if own is not None:
                module.fail_json(msg='tav --activate %s would refuse: the root files differ '
                                 'from the active configuration %s (start TAV to reconcile '
                                 'the root files)' % (name, active['fileName']), **result)
        if entry.get('hasPassword') and module.params['password'] is None:
            module.fail_json(msg='%s has a password: give it in the password option' % name,
                             **result)
        module.exit_json(**result)
    if entry.get('hasPassword') and module.params['password'] is None:
        result['changed'] = False
        module.fail_json(msg='%s has a password: give it in the password option' % name,
                         **result)

    # The password is the line tav reads from standard input.
    rc, out, err = tav.run('--activate', name, data=module.params['password'])
    result.update(exit_status=rc, stdout_lines=out, stderr_lines=err)
    after = tav.configurations(**result)
    result['configurations'] = after
    switched = entry_named(after, name)
    switched = switched is not None and switched.get('active') and tav.diff(name, **result) is None
    result['changed'] = bool(switched) and not any(l.endswith(' is already active') for l in out)
    if not switched:
        tav.fail('--activate ' + name, rc, err, **result)
    if hook:
        if rc != 0:
            # 80 or 81 here: tav could not start the restart program and says why.
            module.fail_json(msg='%s is active, but the restart program %s ended with status '
                             '%d: %s' % (name, hook, rc, '; '.join(l for l in err if l)
                                         or 'no reason given'), **result)
        result['restarted'] = result['changed']
    elif rc in SWITCHED_STATUSES:
        result.update(restart_requested=True, restart=SWITCHED_STATUSES[rc])
    elif rc != 0:
        tav.fail('--activate ' + name, rc, err, **result)
    module.exit_json(**result)


if __name__ == '__main__':
    main()
