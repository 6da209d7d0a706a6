#!/bin/sh
# ssh [OPTION]... HOST [--] COMMAND...: the command run here, as the host's shell would,
# for GNU parallel's -S hosts (PARALLEL_SSH); each host's name is added to $SSH_LOG.
while [ $# -gt 0 ]; do case $1 in -*) shift ;; *) break ;; esac; done
host=$1; shift
[ "$1" = "--" ] && shift
[ -n "${SSH_LOG:-}" ] && echo "$host" >> "$SSH_LOG"
# sshd names the login shell in SHELL, and parallel's remote wrapper runs the command
# through it: without it (a CI runner's bare environment) every block runs nothing.
SHELL=/bin/sh exec sh -c "$*"
