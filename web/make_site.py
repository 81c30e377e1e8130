#!/usr/bin/env python3
"""Makes the browser build's site folder: packs the run folder into the page's data file
(again whenever a file in it is added, removed or changed), with the disc image in its Ogg
form in place of the raw one, and gives every file but index.html a name carrying a hash of
its content, which index.html is written to use. A browser may then keep those files for
good and need only revalidate the page: a new build names new files, so an old program can
never meet a new data file.

Usage: make_site.py --page DIR --program DIR --content DIR --disc DIR --pack DIR --site DIR
                    --packager FILE_PACKAGER.py
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

# The generated disc as the native build writes it: this sheet and the files it names are
# left out of the pack (the raw audio is nearly all of the run folder), and the page gets the
# Ogg disc under the same name instead.
GENERATED_SHEET = 'mode13.cue'
DATA_NAME = 'mode13.data'
LOADER_NAME = 'mode13-data.js'
FILES_SCRIPT = 'mode13-files'
HASH_DIGITS = 16


def sheet_files(path):
    """The file names a CUE sheet's FILE lines give (quoted or not)."""
    names = []
    try:
        with open(path, encoding='latin-1') as sheet:
            for line in sheet:
                m = re.match(r'\s*FILE\s+(?:"([^"]*)"|(\S+))', line, re.IGNORECASE)
                if m:
                    names.append((m.group(1) if m.group(1) is not None else m.group(2)).replace('\\', '/'))
    except OSError:
        pass
    return names


def run_folder_files(content):
    """Every regular file under the run folder, as (name in the pack, path)."""
    found = []
    for folder, dirs, files in os.walk(content):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                found.append((os.path.relpath(path, content).replace(os.sep, '/'), path))
    return found


def files_to_pack(content, disc):
    files = run_folder_files(content)
    # The raw disc's files stay out unless a sheet of the user's own names them too.
    generated = set(sheet_files(os.path.join(content, GENERATED_SHEET)))
    for name, path in files:
        if name.lower().endswith('.cue') and name != GENERATED_SHEET:
            generated -= set(sheet_files(path))
    packed = {name: path for name, path in files if name != GENERATED_SHEET and name not in generated}
    for name, path in run_folder_files(disc):
        packed[name] = path
    return sorted(packed.items())


def manifest_of(files):
    entries = []
    for name, path in files:
        st = os.stat(path)
        entries.append([name, path, st.st_size, st.st_mtime_ns])
    return entries


def pack(files, pack_dir, packager):
    """Packs the files into pack_dir/mode13.data and its loader, unless they are packed already."""
    os.makedirs(pack_dir, exist_ok=True)
    manifest_path = os.path.join(pack_dir, 'manifest.json')
    manifest = manifest_of(files)
    try:
        with open(manifest_path) as f:
            if json.load(f) == manifest and all(os.path.isfile(os.path.join(pack_dir, n))
                                                for n in (DATA_NAME, LOADER_NAME)):
                return False
    except (OSError, ValueError):
        pass
    # The packager's '@' separates a file from its name in the pack; '@@' is an '@' itself.
    args = [sys.executable, packager, DATA_NAME, '--no-node', '--js-output=' + LOADER_NAME, '--preload']
    args += [path.replace('@', '@@') + '@/' + name.replace('@', '@@') for name, path in files]
    if os.path.exists(manifest_path):
        os.remove(manifest_path)
    subprocess.run(args, cwd=pack_dir, check=True, stdout=subprocess.DEVNULL)
    with open(manifest_path, 'w') as f:
        json.dump(manifest, f)
    return True


def content_hash(path):
    digest = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 20), b''):
            digest.update(block)
    return digest.hexdigest()[:HASH_DIGITS]


def hashed_name(name, path):
    stem, dot, ext = name.rpartition('.')
    return f'{stem}.{content_hash(path)}.{ext}' if dot else f'{name}.{content_hash(path)}'


def named_by_page(index):
    """The hashed names an index.html lists."""
    try:
        with open(index, encoding='utf-8') as f:
            m = re.search(f'<script id="{FILES_SCRIPT}" type="application/json">([^<]*)</script>', f.read())
        return set(json.loads(m.group(1).replace('<\\/', '</')).values()) if m else set()
    except (OSError, ValueError):
        return set()


def write_site(assets, page_html, site):
    """Copies each asset under its hashed name, then writes index.html naming them, and last
    removes what builds before the one before left (a page still open from the last build
    may yet ask for the worklet)."""
    os.makedirs(site, exist_ok=True)
    index = os.path.join(site, 'index.html')
    previous = named_by_page(index)
    names = {name: hashed_name(name, path) for name, path in assets.items()}
    for name, path in assets.items():
        target = os.path.join(site, names[name])
        if not os.path.isfile(target):
            shutil.copyfile(path, target + '.part')
            os.replace(target + '.part', target)
        # A compressed copy beside it, for servers that send one where the browser takes it
        # (web/serve.py does).
        if not os.path.isfile(target + '.gz'):
            with open(path, 'rb') as f, open(target + '.gz.part', 'wb') as raw, \
                    gzip.GzipFile(fileobj=raw, mode='wb', compresslevel=9, mtime=0) as out:
                shutil.copyfileobj(f, out)
            os.replace(target + '.gz.part', target + '.gz')

    with open(page_html, encoding='utf-8') as f:
        text = f.read()
    # The page's own references, and a table for the names the scripts ask for at run time
    # (the program's wasm and data, the sound's worklet).
    text = re.sub(r'\b(src|href)="([^"]+)"',
                  lambda m: f'{m.group(1)}="{names.get(m.group(2), m.group(2))}"', text)
    table = json.dumps(names, sort_keys=True).replace('</', '<\\/')
    text = text.replace('</head>', f'<script id="{FILES_SCRIPT}" type="application/json">{table}</script>\n</head>', 1)
    with open(index + '.part', 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(index + '.part', index)

    served = set(names.values()) | {'index.html'}
    keep = served | previous | {n + '.gz' for n in set(names.values()) | previous}
    for entry in os.listdir(site):
        path = os.path.join(site, entry)
        if entry not in keep and os.path.isfile(path):
            os.remove(path)
    plain = sum(os.path.getsize(os.path.join(site, n)) for n in served)
    compressed = os.path.getsize(index) + sum(os.path.getsize(os.path.join(site, n + '.gz')) for n in names.values())
    return plain, compressed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    for option in ('page', 'program', 'content', 'disc', 'pack', 'site', 'packager'):
        parser.add_argument('--' + option, required=True)
    a = parser.parse_args()
    for folder in (a.content, a.disc):
        if not os.path.isfile(os.path.join(folder, GENERATED_SHEET)):
            sys.exit(f'make_site.py: {folder} holds no {GENERATED_SHEET}')
    files = files_to_pack(a.content, a.disc)
    if pack(files, a.pack, a.packager):
        print(f'mode13: packed {len(files)} files of {a.content} into the page\'s data')

    assets = {name: os.path.join(a.page, name) for name in sorted(os.listdir(a.page))
              if name != 'index.html' and os.path.isfile(os.path.join(a.page, name))}
    for name in ('mode13.js', 'mode13.wasm'):
        assets[name] = os.path.join(a.program, name)
    for name in (DATA_NAME, LOADER_NAME):
        assets[name] = os.path.join(a.pack, name)
    plain, compressed = write_site(assets, os.path.join(a.page, 'index.html'), a.site)
    print(f'mode13: a first visit of the page in {a.site} fetches {plain:,} bytes '
          f'({compressed:,} compressed)')


if __name__ == '__main__':
    main()
