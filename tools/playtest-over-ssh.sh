#!/usr/bin/env bash
# Plays the many-machines recipe of docs/content.md ("Over many machines") through real SSH: an
# sshd of its own on 127.0.0.1 with a throw-away key, a throw-away user as the other machine
# (its own home, so GNU parallel's --return and --cleanup work on folders apart from ours), the
# recipe's very command, and the merged report checked byte for byte against one machine's run
# of the same playtest. Needs root (the user, the sshd); installs what it needs; leaves nothing:
# the sshd, the user and every file go when it ends, however it ends.
#   tools/playtest-over-ssh.sh [BUILD_DIR [PLAYS [SHARDS]]]   defaults: build/release 2 4
# Exit status 0 when the merged report is the one-machine report, 1 when not, 2 when it could
# not be tried.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/ensure-deps.sh"
build=$(realpath "${1:-$root/build/release}")
plays=${2:-2}
shards=${3:-4}
limit=${FIZZ_SSH_TEST_SECONDS:-600}  # each of the two runs
[ -x "$build/fizzwhirl" ] || { echo "playtest-over-ssh: no game binary in $build" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "playtest-over-ssh: needs root, to add a user and run an sshd" >&2; exit 2; }
fizz_ensure_deps openssh-server openssh-client parallel rsync || exit 2

work=$(mktemp -d /tmp/fizz-ssh-playtest.XXXXXX)
chmod 755 "$work"
user=fizzpt$$
sshd_pid=
made_run_sshd=
cleanup() {
  [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null && wait "$sshd_pid" 2>/dev/null
  id "$user" >/dev/null 2>&1 && userdel "$user" 2>/dev/null
  [ -n "$made_run_sshd" ] && rmdir /run/sshd 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 2' INT TERM HUP

# The other machine: a user whose home holds the project at the same place as ours does below
# our (pretend) home, which is what the recipe asks of every machine.
here=$work/here there=$work/there
mkdir -p "$here/fizz/build" "$there/fizz/build"
ln -s "$build" "$here/fizz/build/release"
ln -s "$build" "$there/fizz/build/release"
# '*': no password, yet not locked, so that a key lets it in without PAM.
useradd --home-dir "$there" --no-create-home --shell /bin/bash --password '*' "$user"
chown -R "$user" "$there"

ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/client_key"
cp "$work/client_key.pub" "$work/authorized_keys"
chmod 644 "$work/authorized_keys"
[ -d /run/sshd ] || { mkdir -p /run/sshd && made_run_sshd=1; }

started=
for attempt in 1 2 3 4 5; do
  port=$((8100 + RANDOM % 900))
  cat >"$work/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
AllowUsers $user
EOF
  cat >"$work/ssh_config" <<EOF
Host 127.0.0.1
  Port $port
  User $user
  IdentityFile $work/client_key
  IdentitiesOnly yes
  StrictHostKeyChecking no
  UserKnownHostsFile /dev/null
  LogLevel ERROR
  BatchMode yes
EOF
  /usr/sbin/sshd -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
  sshd_pid=$!
  for _ in $(seq 50); do
    if ssh -F "$work/ssh_config" 127.0.0.1 true 2>/dev/null; then started=1; break; fi
    kill -0 "$sshd_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$started" ] && break
  kill "$sshd_pid" 2>/dev/null; wait "$sshd_pid" 2>/dev/null || true
  sshd_pid=
done
[ -n "$started" ] || { echo "playtest-over-ssh: the sshd did not start:" >&2; cat "$work/sshd.log" >&2; exit 2; }
echo "playtest-over-ssh: sshd on 127.0.0.1:$port, shards played there as $user" >&2

echo "$shards" >"$work/shards"
echo "1/$user@127.0.0.1" >"$here/fizz/machines"
# The recipe, word for word but for the ssh command (our key and port) and our plays.
t0=$(date +%s.%N)
(cd "$here/fizz" && n=$shards && HOME=$here timeout "$limit" \
  parallel --ssh "ssh -F $work/ssh_config" --sshloginfile machines --workdir . --return pt-{} --cleanup \
    build/release/fizzwhirl --playtest "$plays" --playtest-shard {}/$n --playtest-out pt-{} ::: $(seq 1 $n)) ||
  { echo "playtest-over-ssh: the shards failed" >&2; exit 2; }
t1=$(date +%s.%N)
(cd "$here/fizz" && build/release/fizzwhirl --playtest-merge pt-* --playtest-out merged) || merged=$?
# --cleanup takes away the files it brought back, not a folder: the recipe's last line does.
(cd "$here/fizz" && HOME=$here timeout 60 \
  parallel --ssh "ssh -F $work/ssh_config" --sshloginfile machines --workdir . --nonall rm -rf 'pt-*') ||
  { echo "playtest-over-ssh: the shard folders could not be removed there" >&2; exit 2; }
timeout "$limit" "$build/fizzwhirl" --playtest "$plays" --playtest-out "$work/one" || one=$?
t2=$(date +%s.%N)
if [ "${merged:-0}" != "${one:-0}" ]; then
  echo "playtest-over-ssh: the merge exited ${merged:-0}, the one-machine run ${one:-0}" >&2
  exit 1
fi
left=$(ssh -F "$work/ssh_config" 127.0.0.1 'ls fizz' | grep -c '^pt-' || true)
if [ "$left" != 0 ]; then
  echo "playtest-over-ssh: $left shard folders were left on the other machine" >&2
  exit 1
fi
if ! diff -r "$here/fizz/merged" "$work/one" >&2; then
  echo "playtest-over-ssh: the merged report differs from the one-machine report" >&2
  exit 1
fi
printf 'playtest-over-ssh: %s shards over ssh %.1f s, one machine %.1f s; merged report equal byte for byte (%s)\n' \
  "$shards" "$(awk "BEGIN{print $t1 - $t0}")" "$(awk "BEGIN{print $t2 - $t1}")" "$(cd "$work/one" && ls | tr '\n' ' ')"
