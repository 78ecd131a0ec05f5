#!/bin/sh
# Checks that every file naming the program's version names VERSION (the
# project's, from CMakeLists.txt): manual pages, about page, AppStream
# metadata, the Debian changelog and lumaroll-cli --version.
#   version-check.sh VERSION SOURCE_DIR LUMAROLL_CLI
v=$1
src=$2
cli=$3
status=0
for f in resources/man/lumaroll.1 resources/man/lumaroll-cli.1 docs/guide/about.html; do
    grep -q "Lumaroll $v" "$src/$f" || { echo "$f does not say Lumaroll $v"; status=1; }
done
grep -q "release version=\"$v\"" "$src/resources/org.lumaroll.Lumaroll.metainfo.xml" ||
    { echo "the AppStream metadata's newest release is not $v"; status=1; }
head -n 1 "$src/debian/changelog" | grep -q "($v)" ||
    { echo "debian/changelog's newest entry is not $v"; status=1; }
"$cli" --version | grep -qx "lumaroll-cli $v" || { echo "lumaroll-cli --version is not $v"; status=1; }
[ $status -eq 0 ] && echo "every place says $v"
exit $status
