#!/usr/bin/env bash
# The Windows cross build's tool chain and libraries, once: MinGW-w64 (posix
# thread model), wine, and the two libraries built for Windows from Debian's
# own sources into build/windows-deps/prefix (libdeflate from its source
# package, GoogleTest from /usr/src/googletest).  Safe to run again: what is
# already there is not fetched or built again.  tmux runs the console
# tests; mandoc makes the ZIP's manual pages.
#
# Called as `bash tools/setup.sh windows`.
set -euo pipefail
cd "$(dirname "$0")/.."

need=(cmake make pkg-config dpkg-dev g++-mingw-w64-x86-64-posix wine wine64 libgtest-dev tmux mandoc)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

deps=$PWD/build/windows-deps
prefix=$deps/prefix
host=x86_64-w64-mingw32
mkdir -p "$deps"

# --- libdeflate, from Debian's source package ----------------------------
if [ ! -f "$prefix/lib/pkgconfig/libdeflate.pc" ]; then
  src=$deps/src
  rm -rf "$src"
  mkdir -p "$src"
  # The machine's apt may have no deb-src entries.  Derive them from its own
  # deb entries (one-line and deb822 forms) into a private configuration,
  # so the system's apt setup is left untouched.
  apt_dir=$deps/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
  python3 - "$apt_dir/sources.list" <<'EOF'
import glob, re, sys
out = []
def add(opts, uri, suite, comps):
    out.append("deb-src %s%s %s %s" % ("[" + opts + "] " if opts else "", uri, suite, " ".join(comps)))
files = ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list"))
for f in files:
    try:
        lines = open(f).read().splitlines()
    except OSError:
        continue
    for line in lines:
        line = line.split("#", 1)[0].strip()
        m = re.match(r"deb\s+(?:\[([^\]]*)\]\s+)?(\S+)\s+(\S+)\s*(.*)", line)
        if m:
            add(m.group(1), m.group(2), m.group(3), m.group(4).split())
for f in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in re.split(r"\n\s*\n", open(f).read()):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line or line[0].isspace():
                continue
            k, v = line.split(":", 1)
            fields[k.strip().lower()] = v.strip()
        if "deb" not in fields.get("types", "").split() or fields.get("enabled", "yes") == "no":
            continue
        opts = "signed-by=" + fields["signed-by"] if "signed-by" in fields else ""
        for uri in fields.get("uris", "").split():
            for suite in fields.get("suites", "").split():
                add(opts, uri, suite, fields.get("components", "").split())
open(sys.argv[1], "w").write("\n".join(out) + "\n")
EOF
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives"
            -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=root")
  echo "setup: fetching the libdeflate source package"
  apt-get "${apt_opts[@]}" update -qq
  (cd "$src" && apt-get "${apt_opts[@]}" source -qq libdeflate >/dev/null)
  tree=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'libdeflate-*' | head -n1)
  echo "setup: building libdeflate for Windows"
  make -s -C "$tree" -j2 CC=$host-gcc AR=$host-ar CFLAGS="-O2" PREFIX="$prefix" \
       libdeflatestatic.lib >/dev/null
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
  cp "$tree/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
  cp "$tree/libdeflate.h" "$prefix/include/"
  cat > "$prefix/lib/pkgconfig/libdeflate.pc" <<EOF
prefix=$prefix
Name: libdeflate
Description: Fast implementation of DEFLATE, zlib, and gzip (static, for Windows)
Version: $(sed -n 's/^#define LIBDEFLATE_VERSION_STRING[^"]*"\(.*\)"/\1/p' "$tree/libdeflate.h")
Libs: -L\${prefix}/lib -ldeflate
Cflags: -I\${prefix}/include
EOF
fi

# --- GoogleTest, from Debian's copy of its source ------------------------
if [ ! -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "setup: building GoogleTest for Windows"
  cmake -S /usr/src/googletest -B "$deps/googletest" -DCMAKE_TOOLCHAIN_FILE="$PWD/tools/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF \
        -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$deps/googletest" -j2 >/dev/null
  cmake --install "$deps/googletest" >/dev/null
fi
echo "setup: Windows tool chain ready ($prefix)"
