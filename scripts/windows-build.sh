#!/usr/bin/env bash
# Cross-builds comline and its Windows tests with mingw-w64 into build/windows (or the folder given), and packs
# comline.exe with its readme into comline-<version>-win64.zip there.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

bash scripts/deps.sh g++-mingw-w64-x86-64 cmake make libgtest-dev
dir=${1:-build/windows}

cmake_configure "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
cmake_build "$dir"
echo "Built $dir (log: $dir.build.log)"

(cd "$dir" && run_logged cpack.log cpack -G ZIP)
zip=$(ls "$dir"/comline-*-win64.zip)
# What a user unpacks: the program and its readme, in a folder named as the zip is.
python3 - "$zip" <<'PYTHON'
import os
import sys
import zipfile

path = sys.argv[1]
folder = os.path.basename(path)[:-len(".zip")]
names = zipfile.ZipFile(path).namelist()
missing = [name for name in (f"{folder}/comline.exe", f"{folder}/readme.txt") if name not in names]
if missing:
    sys.exit(f"{path} lacks {', '.join(missing)}; it holds {names}")
print(f"Packed {path}: {', '.join(names)}")
PYTHON
