#!/usr/bin/env bash
# The options a program's --help names are those of its man page's
# synopsis and of the option tables of its Markdown documentation (rows
# beginning "| `-"), no more and no fewer; each is described in the man page.
#
#   docs_options.sh <program> <man page> <Markdown file>
set -u
program=$1
man=$2
markdown=$3
fail=0
# The option names in a text: "-o", "--dpi" (not "--" alone, nor a word
# with an inner hyphen such as "head-gordon" or "6-31G").
options() { grep -oE '(^|[^A-Za-z0-9_-])--?[a-z][a-z-]*' | sed -E 's/^[^-]+//; s/-+$//' | sort -u; }
help=$("$program" --help | options)
[ -n "$help" ] || { echo "FAIL: $program --help names no option"; exit 1; }
page=$(sed 's/\\f[A-Z]//g; s/\\-/-/g' "$man")
synopsis=$(awk '/^\.SH /{ on = $2 == "SYNOPSIS"; next } on' <<< "$page" | options)
tables=$(grep '^| `-' "$markdown" | sed -E 's/^\|([^|]*)\|.*/\1/' | options)
compare() {
    local name=$1 names=$2
    local missing extra
    missing=$(comm -23 <(echo "$help") <(echo "$names") | tr '\n' ' ')
    extra=$(comm -13 <(echo "$help") <(echo "$names") | tr '\n' ' ')
    [ -z "$missing" ] || { echo "FAIL: $name does not name $missing"; fail=1; }
    [ -z "$extra" ] || { echo "FAIL: $name names $extra, which --help does not"; fail=1; }
}
compare "the synopsis of $man" "$synopsis"
compare "the option tables of $markdown" "$tables"
undescribed=$(comm -23 <(echo "$help") <(options <<< "$(awk '/^\.SH /{ on = $2 != "SYNOPSIS" } on' <<< "$page")") | tr '\n' ' ')
[ -z "$undescribed" ] || { echo "FAIL: $man describes no $undescribed"; fail=1; }
exit $fail
