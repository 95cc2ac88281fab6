# Shared by the CI stages: sourced, not run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Installs the Debian packages named, unless each one's test passes:
#   need 'command -v cmake' cmake  'test -e /usr/include/gtest/gtest.h' libgtest-dev
need() {
  local missing=()
  while (($#)); do
    eval "$1" >/dev/null 2>&1 || missing+=("$2")
    shift 2
  done
  if ((${#missing[@]})); then
    # Another install on the machine holds dpkg's lock for a while: wait
    # for it rather than fail.
    local wait=(-o DPkg::Lock::Timeout=900)
    if [[ ! -e /tmp/.namari-apt-updated ]]; then
      apt-get "${wait[@]}" update -q && touch /tmp/.namari-apt-updated
    fi
    DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" install -qy --no-install-recommends \
      "${missing[@]}"
  fi
}
