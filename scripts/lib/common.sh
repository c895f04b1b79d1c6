# shellcheck shell=bash disable=SC2034 # sourced: the scripts use what it sets
# The opening the project's scripts share, sourced first thing:
#   . "$(dirname "$0")/lib/common.sh"
# Strict mode; `root` (the project's folder), `script` (the name for
# messages), `jobs` (default: the processors there are), `out` (empty);
# parse_options for the options they have in common.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
script=$(basename "$0")
jobs=$(nproc 2>/dev/null || echo 2)
out=""

# One line on standard error, then exit with status 1.
fail() {
  echo "$script: $*" >&2
  exit 1
}

# A wrong command line: one line on standard error, exit status 2.
usage_error() {
  echo "$script: $*" >&2
  exit 2
}

# The umask, time zone and locale of a build whose files must not depend on
# the machine's.
fixed_build_environment() {
  umask 022
  export LC_ALL=C TZ=UTC
}

# parse_options ALLOWED -- ARG...: the options of ALLOWED ("--jobs --out")
# from the front of the arguments, leaving the rest in the array `arguments`.
#   --jobs N   parallel jobs (a positive number)
#   --out DIR  the folder to write to, made absolute
parse_options() {
  local allowed=" $1 "
  shift 2
  while [ $# -gt 0 ]; do
    case $1 in
      --) shift; break ;;
      -*)
        case $allowed in *" $1 "*) ;; *) usage_error "unknown option $1" ;; esac
        [ $# -ge 2 ] || usage_error "$1 needs a value"
        case $1 in
          --jobs)
            case $2 in '' | *[!0-9]* | 0) usage_error "--jobs takes a positive number, not '$2'" ;; esac
            jobs=$2
            ;;
          --out) case $2 in /*) out=$2 ;; *) out=$PWD/$2 ;; esac ;;
        esac
        shift 2
        ;;
      *) break ;;
    esac
  done
  arguments=("$@")
}
