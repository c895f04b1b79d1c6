# What the checks' tests share, sourced by each: the count of failed cases
# and the verdict on one case.
failures=0

# outcome NAME STATUS TEXT GOT_STATUS GOT_OUTPUT: the case NAME, which
# exited with GOT_STATUS and wrote GOT_OUTPUT, passes when that status is
# STATUS and the output holds TEXT; otherwise it is counted and shown.
outcome() {
  case $5 in
    *"$3"*) found=yes ;;
    *) found=no ;;
  esac
  if [ "$4" -ne "$2" ] || [ "$found" = no ]; then
    failures=$((failures + 1))
    echo "FAILED: $1: status $4 (expected $2), output:"
    echo "$5"
  fi
}
