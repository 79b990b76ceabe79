# The relative energies of a generated description, as a chemist might
# compute them with awk instead of the converter: sums and differences of
# "coefficient*name" terms, relative to the BASE line, in kJ/mol. Writes one
# line per system in the converter's columns (without the mass check).
BEGIN { factor = 27.21 * 23.06 * 4.184 }
function value(expr,    n, i, sign, term, parts, coef, total) {
    gsub(/-/, "+-", expr)
    n = split(expr, parts, "+")
    total = 0
    for (i = 1; i <= n; i++) {
        term = parts[i]
        if (term == "") continue
        sign = 1
        if (substr(term, 1, 1) == "-") { sign = -1; term = substr(term, 2) }
        coef = 1
        if (index(term, "*")) { coef = substr(term, 1, index(term, "*") - 1); term = substr(term, index(term, "*") + 1) }
        total += sign * coef * E[term]
    }
    return total
}
/^VARIABLES/ { mode = "v"; next }
/^SYSTEM/ { mode = "s"; base = value(basesys); next }
/^$/ { mode = ""; next }
/^BASE/ { basesys = $2; next }
mode == "v" { E[$1] = $2; next }
mode == "s" {
    split($0, q, "\"")
    printf "%-2s%6.1f%10.1f  \"%s\"     %s\r\n", $1, $2, (value($3) - base) * factor, q[2], $NF
    next
}
{ print $0 "\r" }
