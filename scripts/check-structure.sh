#!/usr/bin/env bash
# Checks the tree's rooms: every library's files declare the namespace of their
# folder (src/a/b is kq_a_b in kq::a::b), no screen looks up another screen's
# widgets, a library includes only the headers of the libraries it links, the
# database engines are told apart and SQLite reached only in src/data,
# numbers never go through the C library's locale, and every rule header has
# a test without widgets.
# Prints each fault; exits 1 when any.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
src="$root/src"
tests="$(dirname "$src")/tests"
faults=0
fault() {
    echo "$1"
    faults=$((faults + 1))
}

# The namespace blocks of a file that declare more than forward declarations.
declared_namespaces() {
    awk '
        /^namespace kq::[A-Za-z_:]+ \{ *$/ { ns = $2; decl = 0; next }
        ns != "" && /^\}/ && !/^\};/ { if (decl) print ns; ns = ""; next }
        ns != "" && !/^(class|struct) [A-Za-z_]+;$/ && !/^ *$/ { decl = 1 }
    ' "$1" | sort -u
}

while IFS= read -r dir; do
    rel="${dir#"$src"/}"
    [ "$rel" = app ] && continue
    want="kq::${rel//\//::}"
    for f in "$dir"/*.h "$dir"/*.cpp; do
        [ -e "$f" ] || continue
        while IFS= read -r ns; do
            [ -z "$ns" ] && continue
            case "$ns" in
            "$want" | "$want"::internal | "$want"::form) ;;
            *) fault "${f#"$src"/}: declares $ns, its folder's namespace is $want" ;;
            esac
        done < <(declared_namespaces "$f")
    done
done < <(find "$src" -mindepth 1 -type d | sort)

# Each library's links, as CMakeLists.txt declares them: "name dir link...",
# one line per library (the executable's folder is src/app).
declared_links() {
    awk '
        /^(kq_library|kq_rules|kq_checked_library)\(kq_/ || /^target_link_libraries\(kq-730 / {
            stmt = ""
            open = 1
        }
        open {
            line = $0
            gsub(/"[^"]*"/, "", line)
            stmt = stmt " " line
            if (!index(line, ")"))
                next
            open = 0
            gsub(/[()]/, " ", stmt)
            n = split(stmt, w, " ")
            out = w[2] " " (w[1] == "target_link_libraries" ? "src/app" : w[3])
            for (i = 3; i <= n; ++i)
                if (w[i] ~ /^kq_/ && w[i] != w[2])
                    out = out " " w[i]
            print out
        }
    ' "$root/CMakeLists.txt"
}

# Every #include of another library's header is matched by a link of the
# including library, direct or through the PUBLIC links of its links.
declare -A lib_of_dir links_of
while read -r name dir deps; do
    lib_of_dir[${dir#src/}]=$name
    links_of[$name]=$deps
done < <(declared_links)
reachable() {
    local -A seen=()
    local todo=($1) lib
    while [ ${#todo[@]} -gt 0 ]; do
        lib=${todo[0]}
        todo=("${todo[@]:1}")
        for dep in ${links_of[$lib]-}; do
            [ -n "${seen[$dep]-}" ] && continue
            seen[$dep]=1
            todo+=("$dep")
        done
    done
    echo "${!seen[@]}"
}
for rel in "${!lib_of_dir[@]}"; do
    lib=${lib_of_dir[$rel]}
    reach=" $(reachable "$lib") "
    for f in "$src/$rel"/*.h "$src/$rel"/*.cpp; do
        [ -e "$f" ] || continue
        while IFS=: read -r line inc; do
            other=${lib_of_dir[$(dirname "$inc")]-}
            [ -z "$other" ] || [ "$other" = "$lib" ] && continue
            [[ "$reach" == *" $other "* ]] ||
                fault "${f#"$src"/}:$line: includes $inc, but $lib does not link $other"
        done < <(grep -nE '^#include "[^"]+"' "$f" | sed -E 's/^([0-9]+):#include "([^"]+)".*/\1:\2/')
    done
done

# Widgets are looked up by name only inside the widget kit.
while IFS= read -r hit; do
    fault "$hit: a screen looks up a widget by name"
done < <(grep -rn --include=*.cpp --include=*.h 'findChild' "$src" | grep -v "^$src/platform/" |
    grep -v 'findChild<QTranslator' |
    sed "s|^$src/||")

# The engine (SQLite or the server) is a matter of the data layer.
while IFS= read -r hit; do
    fault "$hit: the database engine named outside src/data"
done < <(grep -rnE --include=*.cpp --include=*.h 'Dialect|QPSQL|QSQLITE' "$src" |
    grep -v "^$src/data/" | sed "s|^$src/||")

# SQLite itself (its C API, its pragmas, its catalogue, its row numbers) is
# reached only through the data layer: the import writes through
# kq::data::ImportWriter, the rules name a table's row key by kq::data::rowKey.
while IFS= read -r hit; do
    fault "$hit: SQLite reached outside src/data"
done < <(grep -rniE --include=*.cpp --include=*.h 'sqlite3_|sqlite_master|\<pragma\>|\<rowid\>' "$src" |
    grep -v "^$src/data/" | grep -vE '^[^:]+:[0-9]+:#pragma once' | sed "s|^$src/||")

# A database file, its -wal, -shm and -journal are opened, read, copied,
# renamed and removed only through SQLite, or removed and renamed in
# src/data/datafolder.cpp when no connection has them open: closing any other
# descriptor of a file drops every lock the process holds on it. Raw file
# calls naming a database, and any raw file call in the data layer beyond the
# files that read its settings, write its shipped files and the office's own
# outputs (officefiles), are faults.
raw_open='QFile[[:space:]]+[A-Za-z_]+[({]|QFile::(copy|rename|remove|link|resize)|QSaveFile|QTemporaryFile|QDir[^;]*\.rename|fopen|ifstream|ofstream|(^|[^A-Za-z_:])::open\('
db_names='devolvidos|kMenu|kHelp|kTutorial|\.mdb|databaseFileNames|-wal|-shm|-journal|dbPath|databasePath'
while IFS= read -r hit; do
    fault "$hit: a database file opened outside SQLite"
done < <(grep -rnE --include=*.cpp --include=*.h "$raw_open" "$src" | grep -iE "$db_names" |
    grep -vE "^$src/data/datafolder.cpp:.*QFile::(remove|rename)\(" | sed "s|^$src/||")
while IFS= read -r hit; do
    fault "$hit: the data layer opens a file outside SQLite"
done < <(grep -rnE --include=*.cpp --include=*.h "$raw_open" "$src/data" |
    grep -vE "^$src/data/(server|shippedfiles|officefiles)\.(cpp|h):" |
    grep -vE "^$src/data/datafolder.cpp:.*QFile::(remove|rename)\(" | sed "s|^$src/||")

# Numbers are read and written locale-free (QByteArrayView::toDouble,
# std::from_chars, std::to_chars, QString::number): the C library's readers and
# "%f"-style writers follow the locale Qt sets from LANG ("203,67" under pt_BR).
c_number_call() {
    sed -E 's|//.*||' | grep -qE "$1"
}
readers='(^|[^A-Za-z0-9_.>]|std::)(strto(d|f|ld)|atof|stod|stof|stold|v?f?s?scanf|vsscanf) *\('
writers='(^|[^A-Za-z0-9_.>:]|std::)(v?(f|s|sn|d)?printf) *\(.*%[-+ #0-9.*]*(l|L)?[fFeEgGaA]'
while IFS=: read -r file line text; do
    c_number_call "$readers|$writers" <<<"$text" &&
        fault "${file#"$src"/}:$line: a number read or written by the C library follows the locale"
done < <(grep -rnE --include=*.cpp --include=*.h "$readers|$writers" "$src")

# Each rule header is included by a test that runs without widgets.
for h in "$src"/*/rules/*.h; do
    inc="${h#"$src"/}"
    found=0
    while IFS= read -r t; do
        grep -q QTEST_GUILESS_MAIN "$t" && found=1 && break
    done < <(grep -rl --include=*.cpp "#include \"$inc\"" "$tests")
    [ "$found" -eq 1 ] || fault "$inc: no test without widgets includes it"
done

if [ "$faults" -gt 0 ]; then
    echo "$faults fault(s)"
    exit 1
fi
echo "structure: every folder its own namespace, no widget looked up across screens, includes matched by links, the engine named and SQLite reached only in src/data, database files opened only through SQLite, numbers locale-free, every rule header tested without widgets"
