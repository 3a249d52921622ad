# shellcheck shell=bash
# What the Windows command line's tests share (sourced):
#   run PROGRAM ARG...   runs it, and sets Out, Err and Code
#   check WHAT CODE OUT  fails unless the last run ended with CODE and
#                        printed OUT on standard output
#   has WHAT TEXT        fails unless standard error holds TEXT
#   same WHAT FILE TEXT  fails unless FILE holds exactly the bytes of TEXT
#   host_key PATH|-      sets ServerPath in the registry's 32-bit view, or
#                        with "-" removes the host's key
Failures=0
ErrFile=$(mktemp)
trap 'rm -f "$ErrFile"' EXIT

run() {
    set +e
    Out=$("$@" 2>"$ErrFile")
    Code=$?
    set -e
    Err=$(cat "$ErrFile")
}

fault() {
    echo "FAILED: $1"
    echo "  exit code $Code; standard output:"
    printf '%s\n' "$Out" | sed 's/^/    /'
    echo "  standard error:"
    printf '%s\n' "$Err" | sed 's/^/    /'
    Failures=$((Failures + 1))
}

check() {
    if [ "$Code" != "$2" ] || [ "$Out" != "$3" ]; then
        fault "$1 (wanted exit code $2 and \"$3\")"
    else
        echo "ok: $1"
    fi
}

has() {
    case $Err in
    *"$2"*) echo "ok: $1" ;;
    *) fault "$1 (wanted \"$2\" on standard error)" ;;
    esac
}

same() {
    if [ "$(od -An -c "$2")" = "$(printf '%s' "$3" | od -An -c)" ]; then
        echo "ok: $1"
    else
        fault "$1: the file holds $(od -An -c "$2")"
    fi
}

HostKey='HKLM\Software\Korvane\OBRX4'
host_key() {
    if [ "$1" = - ]; then
        wine reg delete "$HostKey" /reg:32 /f >/dev/null 2>&1 || true
    else
        wine reg add "$HostKey" /v ServerPath /t "${2:-REG_SZ}" /d "$1" /reg:32 /f >/dev/null
    fi
}
