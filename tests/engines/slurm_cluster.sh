# A Slurm cluster of two nodes on 127.0.0.1, for the engine test and the bench (sourced):
# munged, one slurmctld and two slurmd, each with its own ports, spool and log folders
# under a folder of the caller's, proctrack/linuxproc and task/none (no cgroups needed).
#   start_slurm_cluster DIR   the daemons started, SLURM_CONF exported; fails (status 1,
#                             the logs shown) when the two nodes are not idle in 30 s
#   stop_slurm_cluster        every job cancelled, every daemon stopped and waited for
#   wait_for_job JOB SECONDS  until no task of the job is queued or running
# The daemons live in sbin, which a bare PATH may lack.
export PATH=$PATH:/usr/sbin:/sbin
slurm_daemons=()

slurm_installed() {
  local tool
  for tool in munged slurmctld slurmd sbatch squeue scancel sinfo; do
    command -v "$tool" >/dev/null || return 1
  done
}

slurm_logs() {
  local log
  for log in "$slurm_dir"/log/*; do echo "--- $log"; tail -n 20 "$log"; done
}

start_slurm_cluster() {
  slurm_dir=$1
  mkdir -p "$slurm_dir"/{log,munge,state,spool/node1,spool/node2}
  export SLURM_CONF=$slurm_dir/slurm.conf
  # Three free ports on 127.0.0.1: the controller's and one a node.
  local ctld_port node1_port node2_port
  read -r ctld_port node1_port node2_port < <(python3 -c '
import socket
held = [socket.socket() for _ in range(3)]
for s in held: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))')
  head -c 1024 /dev/urandom > "$slurm_dir/munge/key"
  chmod 400 "$slurm_dir/munge/key"
  # --force: the key under /tmp and, in CI, a daemon run as root.
  munged --force --socket="$slurm_dir/munge/socket" --key-file="$slurm_dir/munge/key" \
    --pid-file="$slurm_dir/munge/pid" --log-file="$slurm_dir/log/munged.log" --seed-file="$slurm_dir/munge/seed"
  slurm_daemons+=("$(cat "$slurm_dir/munge/pid")")
  local user
  user=$(id -un)
  cat > "$SLURM_CONF" <<CONF
ClusterName=qeltest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$node1_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
AuthInfo=socket=$slurm_dir/munge/socket
CredType=cred/munge
StateSaveLocation=$slurm_dir/state
SlurmdSpoolDir=$slurm_dir/spool/%n
SlurmctldPidFile=$slurm_dir/slurmctld.pid
SlurmdPidFile=$slurm_dir/slurmd-%n.pid
SlurmctldLogFile=$slurm_dir/log/slurmctld.log
SlurmdLogFile=$slurm_dir/log/slurmd-%n.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
# Each daemon listens on its own address, 127.0.0.1, not on every interface.
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
NodeName=node1 NodeHostname=localhost NodeAddr=127.0.0.1 Port=$node1_port CPUs=5 State=UNKNOWN
NodeName=node2 NodeHostname=localhost NodeAddr=127.0.0.1 Port=$node2_port CPUs=5 State=UNKNOWN
PartitionName=pictures Nodes=node1,node2 Default=YES MaxTime=INFINITE State=UP
CONF
  slurmctld -i -D >/dev/null 2>&1 &
  slurm_daemons+=($!)
  slurmd -D -N node1 >/dev/null 2>&1 &
  slurm_daemons+=($!)
  slurmd -D -N node2 >/dev/null 2>&1 &
  slurm_daemons+=($!)
  local idle=0
  for _ in $(seq 300); do
    idle=$(sinfo -h -N -o '%N %t' 2>/dev/null | grep -c ' idle$' || true)
    [ "$idle" = 2 ] && return 0
    sleep 0.1
  done
  echo "the two nodes are not idle: $(sinfo -N 2>&1)"
  slurm_logs
  return 1
}

stop_slurm_cluster() {
  # Jobs first, so that no step outlives its node; then the daemons, waited for.
  [ ${#slurm_daemons[@]} -gt 0 ] || return 0
  scancel --full --signal=KILL --user="$(id -un)" >/dev/null 2>&1 || true
  local pid
  for pid in "${slurm_daemons[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${slurm_daemons[@]}"; do
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  slurm_daemons=()
}

wait_for_job() {
  for _ in $(seq $(($2 * 10))); do
    [ -z "$(squeue -h -j "$1" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  echo "job $1 did not end in $2 s: $(squeue -j "$1")"
  return 1
}
