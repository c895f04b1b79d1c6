# shellcheck shell=bash disable=SC2154 # sourced after common.sh, which sets root
# Reads the table of Linux processors, cmake/architectures.txt (its header
# says what each column is), or the text of one in `architectures_text` when
# that is set (the table of another commit). Sourced after common.sh.
architectures_table=$root/cmake/architectures.txt
architectures_text=${architectures_text:-}

# The names of the table's lines, one a line; with a column and a pattern,
# only those whose column matches it (an awk regular expression), e.g.
#   architecture_names release 'tarball|both'
# shellcheck disable=SC2120 # both arguments are optional
architecture_names() {
  architecture_lines | awk -v c="${1:-}" -v p="${2:-}" '
    NR == 1 { for (i = 1; i <= NF; i++) column[$i] = i; next }
    c == "" || $column[c] ~ ("^(" p ")$") { print $1 }'
}

# architecture_field NAME COLUMN: that column of NAME's line; fails when the
# table has no such line or column.
architecture_field() {
  local value
  value=$(architecture_lines | awk -v n="$1" -v c="$2" '
    NR == 1 { for (i = 1; i <= NF; i++) column[$i] = i; next }
    $1 == n && column[c] { print $column[c]; exit }')
  [ -n "$value" ] || fail "no column '$2' of an architecture '$1' in $architectures_table"
  echo "$value"
}

# The name of the line whose Debian architecture is DEBIAN.
architecture_of_debian() {
  local name
  name=$(architecture_lines | awk -v d="$1" '
    NR == 1 { for (i = 1; i <= NF; i++) column[$i] = i; next }
    $column["debian"] == d { print $1; exit }')
  [ -n "$name" ] || fail "no Debian architecture '$1' in $architectures_table"
  echo "$name"
}

# Fails naming the first line of the table that has not a value in every
# column of the header, or an unknown release or unit value.
check_architectures() {
  local problem
  problem=$(architecture_lines | awk '
    NR == 1 { n = NF; for (i = 1; i <= NF; i++) column[$i] = i
              if (!column["name"] || !column["release"] || !column["unit"]) { print "no header"; exit }
              next }
    NF != n { print "the line of " $1 " has " NF " values for " n " columns"; exit }
    $column["release"] !~ /^(tarball|deb|both|none)$/ { print $1 ": release is tarball, deb, both or none, not " $column["release"]; exit }
    $column["unit"] !~ /^(yes|no)$/ { print $1 ": unit is yes or no, not " $column["unit"]; exit }
    seen[$1]++ { print $1 " has two lines"; exit }')
  [ -z "$problem" ] || fail "$architectures_table: $problem"
}

# The header's column names (without its "#"), then every line of the table.
architecture_lines() {
  local text=$architectures_text
  [ -n "$text" ] || text=$(cat "$architectures_table")
  echo "$text" | awk '/^# name[ \t]/ { sub(/^# /, ""); print; exit }'
  echo "$text" | grep -v -e '^#' -e '^[[:space:]]*$'
}
