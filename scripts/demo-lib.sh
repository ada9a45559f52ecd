# Functions of scripts/demo: the installation's MariaDB server, its seeding and the programs' start.
# Sourced with $root, $build, $data and $mode set.

server_dir=$data/mariadb
sock=$server_dir/mariadb.sock
config=$data/config
export QEL_VEYCLIENT_CONFIG=$config/QELVeyClient.conf
export QEL_VEYCLIENT_CLE=$config/QELVeyClient.cle

admin() {
    "$build/suite/client/qel_veyclient_admin" --serveur "127.0.0.1:$(cat "$server_dir/port")" "$@"
}

root_sql() {
    mariadb --no-defaults --socket="$sock" -uroot "$@"
}

demo_server_start() {
    local user_opt=() port i
    [ "$(id -u)" -eq 0 ] && user_opt=(--user=root)
    mkdir -p "$server_dir"
    chmod 700 "$server_dir"
    if [ -S "$sock" ] && mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then
        echo "demo: MariaDB server already running (port $(cat "$server_dir/port"))"
        return
    fi
    if [ ! -d "$server_dir/data/mysql" ]; then
        mariadb-install-db --no-defaults --datadir="$server_dir/data" "${user_opt[@]}" \
            --auth-root-authentication-method=normal --lower-case-table-names=1 --skip-test-db \
            >"$server_dir/install.log" 2>&1 || { cat "$server_dir/install.log" >&2; return 1; }
    fi
    # The port is drawn once and kept, so that the installation's settings stay true between runs.
    if [ ! -f "$server_dir/port" ]; then
        for i in 1 2 3 4 5 6 7 8; do
            port=$(( 20000 + RANDOM % 40000 ))
            (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null || break
        done
        echo "$port" >"$server_dir/port"
    fi
    port=$(cat "$server_dir/port")
    mariadbd --no-defaults --datadir="$server_dir/data" "${user_opt[@]}" --bind-address=127.0.0.1 \
        --port="$port" --socket="$sock" --pid-file="$server_dir/pid" --lower-case-table-names=1 \
        --skip-name-resolve --innodb-buffer-pool-size=128M --max-connections=200 \
        --log-error="$server_dir/server.log" >/dev/null 2>&1 &
    for i in $(seq 1 240); do
        mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1 && break
        sleep 0.25
    done
    if ! mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then
        echo "demo: the MariaDB server did not start" >&2
        tail -20 "$server_dir/server.log" >&2 || true
        return 1
    fi
    echo "demo: MariaDB server on 127.0.0.1:$port ($server_dir)"
}

demo_server_stop() {
    [ -S "$sock" ] && mariadb-admin --no-defaults --socket="$sock" -uroot shutdown >/dev/null 2>&1 || true
    if [ -f "$server_dir/pid" ]; then
        local pid i
        pid=$(cat "$server_dir/pid")
        for i in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
        kill -9 "$pid" 2>/dev/null || true
    fi
}
