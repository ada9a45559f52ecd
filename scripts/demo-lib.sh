# Functions of scripts/demo: the installation's MariaDB server, its seeding and the programs' start.
# Sourced with $root, $build, $data and $mode set.
source "$root/scripts/mariadb-lib.sh"

server_dir=$data/mariadb
sock=$server_dir/mariadb.sock
config=$data/config
export QEL_VEYCLIENT_CONFIG=$config/QELVeyClient.conf
export QEL_VEYCLIENT_CLE=$config/QELVeyClient.cle
# The installation's own tools (administration command, seeding, production stand-in) hold the system
# account: the client component runs in their process. The supervisor reaches it through its service.
export QEL_VEYCLIENT_SERVICE=interne
# Run as root, the component's service runs under its own account: its document store must be in the
# installation, where that account reaches it, not in root's home.
[ "$(id -u)" -ne 0 ] || export QEL_VEYCLIENT_GED=${QEL_VEYCLIENT_GED:-$data/ged}
# The support's drop folder, where the FTP sender stand-in leaves the backups sent to the support
# ("Envoi du dossier à l'assistance clientèle"); made at each start, as the document store is.
export QEL_ENVOI_FTP_DEPOT=${QEL_ENVOI_FTP_DEPOT:-$data/assistance}
[ -d "$data" ] && mkdir -p -m 700 "$QEL_ENVOI_FTP_DEPOT"
service_dir=$data/service
service_sock=$service_dir/service.sock

# The installation's server is on this host: its account file names its socket and the system user it
# runs as (the demo's: the user running it), so that whoever listens at its address while it is stopped
# gets no sign-in.
admin() {
    "$build/suite/client/qel_veyclient_admin" --serveur "127.0.0.1:$(cat "$server_dir/port")" \
        --socket "$sock" --serveur-utilisateur "$(id -u)" "$@"
}

root_sql() {
    mariadb_admin_sql "$sock" "$@"
}

# An installation made before the server's sign-in rules is brought to them at each start; the system
# account gets the right to grant, with which the component keeps the collaborators' own accounts.
demo_server_secure() {
    mariadb_secure "$sock"
    mariadb_check_root_tcp 127.0.0.1 "$(cat "$server_dir/port")" || {
        echo "demo: start again with scripts/demo --reset" >&2
        return 1
    }
    if [ "$(root_sql -N -e "SELECT COUNT(*) FROM mysql.global_priv WHERE User = 'qelsys' AND Host = '127.0.0.1'")" != 0 ]; then
        root_sql -e "GRANT ALL PRIVILEGES ON *.* TO 'qelsys'@'127.0.0.1' WITH GRANT OPTION"
        # Reached through the socket, the system account signs in as 'qelsys'@'localhost': an installation
        # made before gets that entry, with the same password (by its hash) and rights.
        root_sql <<'SQL'
SET @hachage = (SELECT authentication_string FROM mysql.user WHERE User = 'qelsys' AND Host = '127.0.0.1');
SET @creer = CONCAT('CREATE USER IF NOT EXISTS ''qelsys''@''localhost'' IDENTIFIED BY PASSWORD ', QUOTE(@hachage));
PREPARE creer FROM @creer;
EXECUTE creer;
DEALLOCATE PREPARE creer;
GRANT ALL PRIVILEGES ON *.* TO 'qelsys'@'localhost' WITH GRANT OPTION;
SQL
    fi
}

demo_server_start() {
    local user_opt=() port i
    [ "$(id -u)" -eq 0 ] && user_opt=(--user=root)
    mkdir -p "$server_dir"
    chmod 700 "$server_dir"
    if [ -S "$sock" ] && mariadb-admin --no-defaults --socket="$sock" ping >/dev/null 2>&1; then
        echo "demo: MariaDB server already running (port $(cat "$server_dir/port"))"
        demo_server_secure
        return
    fi
    if [ ! -d "$server_dir/data/mysql" ]; then
        # shellcheck disable=SC2046
        mariadb-install-db --no-defaults --datadir="$server_dir/data" "${user_opt[@]}" $(mariadb_install_auth_opts) \
            --lower-case-table-names=1 --skip-test-db \
            >"$server_dir/install.log" 2>&1 || { cat "$server_dir/install.log" >&2; return 1; }
    fi
    # The bases' files and the install's log are the owner's alone, the folder being crossed by others.
    chmod 700 "$server_dir/data"
    chmod 600 "$server_dir/install.log" 2>/dev/null || true
    # The port is drawn once and kept, so that the installation's settings stay true between runs. It is
    # drawn below the system's ephemeral range (32768 and up), where outgoing connections would take it.
    local tirage=0 essai
    for essai in 1 2 3 4 5; do
        if [ ! -f "$server_dir/port" ]; then
            tirage=1
            for i in 1 2 3 4 5 6 7 8; do
                port=$(( 20000 + RANDOM % 12000 ))
                (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null || break
            done
            echo "$port" >"$server_dir/port"
        fi
        port=$(cat "$server_dir/port")
        # The server's log names the collaborators' accounts and bases: its owner's alone, whatever the
        # folder's mode (the service's account crosses it to reach the socket).
        (umask 077 && : >"$server_dir/server.log")
        chmod 600 "$server_dir/server.log"
        # The server's own temporary tables stay in its folder: the shared /tmp is cleaned by others,
        # and a temporary table removed under the server fails the statement that made it.
        mkdir -p -m 700 "$server_dir/tmp"
        mariadbd --no-defaults --datadir="$server_dir/data" "${user_opt[@]}" --bind-address=127.0.0.1 \
            --port="$port" --socket="$sock" --pid-file="$server_dir/pid" --tmpdir="$server_dir/tmp" \
            --lower-case-table-names=1 \
            --skip-name-resolve --innodb-buffer-pool-size=128M --max-connections=200 --skip-symbolic-links \
            --log-error="$server_dir/server.log" >/dev/null 2>&1 &
        local serveur=$!
        for i in $(seq 1 240); do
            mariadb-admin --no-defaults --socket="$sock" ping >/dev/null 2>&1 && break
            # A port drawn here that something else took meanwhile: draw another.
            grep -q "Address already in use" "$server_dir/server.log" 2>/dev/null && break
            sleep 0.25
        done
        if [ "$tirage" = 1 ] && grep -q "Address already in use" "$server_dir/server.log" 2>/dev/null; then
            rm -f "$server_dir/port"
            wait "$serveur" 2>/dev/null || true
            continue
        fi
        break
    done
    if ! mariadb-admin --no-defaults --socket="$sock" ping >/dev/null 2>&1; then
        echo "demo: the MariaDB server did not start" >&2
        tail -20 "$server_dir/server.log" >&2 || true
        return 1
    fi
    echo "demo: MariaDB server on 127.0.0.1:$port ($server_dir)"
    demo_server_secure
}

demo_server_stop() {
    [ -S "$sock" ] && mariadb-admin --no-defaults --socket="$sock" -u"$(mariadb_admin_user)" shutdown \
        >/dev/null 2>&1 || true
    if [ -f "$server_dir/pid" ]; then
        local pid i
        pid=$(cat "$server_dir/pid")
        for i in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
        kill -9 "$pid" 2>/dev/null || true
    fi
}

marker=$data/installation.ok
cabinet=CAB01
base_client=QELVEYCLIENT
# The demo collaborators: code, name, first name, password. Fixed texts, printed, for a demo only.
collaborateurs=(
    "ALICE|Martin|Alice|alice-demo"
    "BRUNO|Petit|Bruno|bruno-demo"
    "CLARA|Roux|Clara|clara-demo"
)
dossiers=(
    "DEMO01|Boulangerie Martin"
    "DEMO02|Garage du Centre"
    "DEMO03|Pharmacie des Lilas"
    "DEMO04|Transports Rapides"
    "DEMO05|Studio Graphique"
    "DEMO06|Menuiserie Leroy"
)
# The company whose payroll the cabinet takes over: its DSN files are generated like the others', kept
# in this folder of the installation for the identity-data import, then its dossier is left empty.
dossier_import=DEMO06
import_dsn=$data/import-dsn

adresse() { echo "127.0.0.1:$(cat "$server_dir/port")"; }

seed() {
    "$build/tools/demo/qel_demo_seed" --serveur "$(adresse)" --base "$base_client" --commun "$root/common" "$@"
}

# The calculation stand-in's port, drawn once like the server's: the component's portal address names it.
calc_port() {
    local port i
    if [ ! -f "$data/calc.port" ]; then
        for i in 1 2 3 4 5 6 7 8; do
            port=$(( 20000 + RANDOM % 40000 ))
            (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null || break
        done
        echo "$port" >"$data/calc.port"
    fi
    cat "$data/calc.port"
}

# The calculation stand-in on loopback, its states read again from a file the user may edit.
calcul() {
    [ -f "$data/calc-etats.json" ] ||
        echo '{"CommunicationEtat": 1, "ProgrammeEtat": 1, "ParametrageEtat": 0, "ParametrageMsgMaj": "Paramétrage de janvier disponible"}' >"$data/calc-etats.json"
    "$build/suite/calc/qel_calc" --port "$(calc_port)" --etats "$data/calc-etats.json" \
        >"$data/calc.log" 2>&1 &
    pids+=($!)
    echo "demo: calculation stand-in on 127.0.0.1:$(calc_port) (states in $data/calc-etats.json)"
}

# The production stand-in's command line, into the caller's array "commande".
production_commande() {
    commande=("$build/qel_production" --serveur "$(adresse)" --base "$base_client" --commun "$root/common"
        --sortie "$data/dsn")
}

# The production stand-in; "--fond" first runs it in the background (log in production.log) with its own
# process id kept for the exit: a function sent to the background is a subshell, and ending that
# subshell would leave the program it started running.
production() {
    local commande
    production_commande
    if [ "${1:-}" = --fond ]; then
        shift
        "${commande[@]}" "$@" >"$data/production.log" 2>&1 &
        pids+=($!)
    else
        "${commande[@]}" "$@"
    fi
}

# The system account: the installation's administration account, with a random password which only the
# 0600 account file keeps. The administration command, the component, the seeding and the production
# stand-in use it; a collaborator's session gets the collaborator's own account, which the component
# makes with it (hence the right to grant). The password goes to the server and to the admin command
# through standard input.
demo_compte_systeme() {
    local mdp
    mdp=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
    root_sql <<SQL
CREATE OR REPLACE USER 'qelsys'@'127.0.0.1' IDENTIFIED BY '$mdp';
GRANT ALL PRIVILEGES ON *.* TO 'qelsys'@'127.0.0.1' WITH GRANT OPTION;
CREATE OR REPLACE USER 'qelsys'@'localhost' IDENTIFIED BY '$mdp';
GRANT ALL PRIVILEGES ON *.* TO 'qelsys'@'localhost' WITH GRANT OPTION;
SQL
    printf '%s\n' "$mdp" | admin --base "$base_client" compte-systeme qelsys
    unset mdp
}

demo_seed_once() {
    if [ -f "$marker" ]; then
        echo "demo: installation already seeded ($data)"
        # Tables added to the component's base since the installation was made, and the server and
        # base its service connects (the only ones), named in the account file.
        admin creer-base
        admin --base "$base_client" installation
        return
    fi
    local ligne code nom prenom mdp dossier
    mkdir -p "$config" "$data/dsn"
    chmod 700 "$config"
    demo_compte_systeme
    admin cle-chiffrement
    admin creer-base
    admin adresse CORVANE "http://127.0.0.1:$(calc_port)"
    admin cabinet "$cabinet" "Cabinet Démo Conseil"
    for ligne in "${dossiers[@]}"; do
        admin dossier "${ligne%%|*}" "${ligne#*|}" "$cabinet"
    done
    for ligne in "${collaborateurs[@]}"; do
        IFS='|' read -r code nom prenom mdp <<<"$ligne"
        admin --niveau 1 collaborateur "$code" "$nom" "$prenom"
        printf '%s\n' "$mdp" | admin mot-de-passe "$code"
        admin droit-cabinet "$code" "$cabinet"
    done
    demo_droits
    cat >"$config/QELPaieSuperviseur.Config" <<CONF
REPBMP=$data/bmp
REPETAT=$data/etats
REPCOMMUN=$root/common
REPEXE=$build
REPDSN=$data/dsn
CONF
    seed creer
    # The first pass builds the declarations, the second generates those validated for deposit; a
    # declaration that fails stays in its error state for the supervisor to show. The demo's URSSAF
    # blocks come before the generation, so that the generated declarations hold them too.
    production || true
    seed etats
    seed declarations --assemblies "$build/QELDSN"
    production || true
    seed demandes
    demo_import_dsn
    touch "$marker"
    echo "demo: installation seeded ($data)"
}

demo_import_dsn() {
    local fichiers
    mkdir -p "$import_dsn/$dossier_import"
    mapfile -t fichiers < <(find "$data/dsn" -name "DSN_${dossier_import}_*.dsn" | sort)
    if [ "${#fichiers[@]}" -eq 0 ]; then
        echo "demo: no DSN file generated for $dossier_import" >&2
        return 1
    fi
    cp "${fichiers[@]}" "$import_dsn/$dossier_import/"
    seed vider --dossier "$dossier_import"
    echo "demo: ${#fichiers[@]} DSN file(s) of $dossier_import in $import_dsn/$dossier_import, its dossier emptied"
}

# Whether the collaborator of rank $1 has a right on the dossier of rank $2 (ALICE: all six; BRUNO:
# DEMO01 to DEMO03; CLARA: DEMO03 to DEMO06): what he may open, and his production portfolio.
demo_dossier_du_collaborateur() {
    [ "$1" -eq 0 ] || { [ "$1" -eq 1 ] && [ "$2" -le 2 ]; } || { [ "$1" -ge 2 ] && [ "$2" -ge 2 ]; }
}

# The collaborators' rights on the dossiers, given or taken back so that they are those above; also
# for an installation seeded when every collaborator had a right on every dossier.
demo_droits() {
    local i dossier
    [ -f "$data/droits.ok" ] && return
    for i in "${!collaborateurs[@]}"; do
        for dossier in "${!dossiers[@]}"; do
            if demo_dossier_du_collaborateur "$i" "$dossier"; then
                admin droit-dossier "${collaborateurs[$i]%%|*}" "${dossiers[$dossier]%%|*}"
            else
                admin retirer-droit-dossier "${collaborateurs[$i]%%|*}" "${dossiers[$dossier]%%|*}"
            fi
        done
    done
    touch "$data/droits.ok"
}

# Each collaborator's production portfolio, which the supervisor's general view opens on: his dossiers.
# Also added to an installation seeded before portfolios existed.
demo_seed_portefeuilles() {
    local i dossier
    [ -f "$data/portefeuilles.ok" ] && return
    for i in "${!collaborateurs[@]}"; do
        for dossier in "${!dossiers[@]}"; do
            if demo_dossier_du_collaborateur "$i" "$dossier"; then
                admin portefeuille "${collaborateurs[$i]%%|*}" "${dossiers[$dossier]%%|*}"
            fi
        done
    done
    touch "$data/portefeuilles.ok"
}

# The component's settings every start brings up to date, for installations seeded before they existed:
# the payroll service creates and upgrades the dossiers' bases from the common folder's schema files,
# and the first collaborator holds the administration right, with which the program upgrades the
# supervisor base when its schema file is newer.
demo_reglages() {
    admin adresse REPERTOIRE_COMMUN "$root/common"
    admin droit-administration "${collaborateurs[0]%%|*}"
}

# The document store's demo documents (the cabinet's annex templates, some return reports) and the
# versions of the cabinet's payroll parameters, also added to an installation seeded before they
# existed: the first dossier stands for the cabinet itself, and its store keeps the templates.
demo_seed_documents() {
    local code mdp
    [ -f "$data/documents.ok" ] && return
    root_sql "$base_client" -e "UPDATE CABINET SET SOC_DOS_CODE = '${dossiers[0]%%|*}' WHERE SOC_CODE = '$cabinet' AND COALESCE(SOC_DOS_CODE, '') = ''"
    # The versions the cabinet's payroll parameters give, which the about box lists.
    admin parametres-paie "$cabinet" --valeur PPC_VERSION_SERVICE=5.2 --valeur PPC_VERSION_PARAMETRAGE=2026.12
    IFS='|' read -r code _ _ mdp <<<"${collaborateurs[0]}"
    printf '%s\n' "$mdp" | seed documents --collaborateur "$code" --cabinet "$cabinet"
    touch "$data/documents.ok"
}

# The salary transfers' banks, accounts and net pay, also added to an installation seeded before they
# existed; each bank's SEPA variant goes to the per-bank list of the user's settings folder.
demo_seed_virements() {
    [ -f "$data/virements.ok" ] && return
    # A dossier base made before the transfer columns existed is brought to its structure when the
    # supervisor opens it; until then the step says so and the demo goes on without transfers.
    # The password shared with the support for the archives it receives: the program has none of its
    # own, each installation writes it into its settings.
    if ! QEL_DEMO_MOT_DE_PASSE_ASSISTANCE='Qel$Svg-Assist#2015' \
        seed virements --sepa "${XDG_CONFIG_HOME:-$HOME/.config}/qelpaie/Sepa.qel"; then
        echo "demo: no transfer data seeded (an older installation: scripts/demo --reset makes a new one)" >&2
        return 0
    fi
    touch "$data/virements.ok"
}

# The SEPA files the tour's salary transfer wrote, each valid against the ISO 20022 schema of its
# message version (the copies kept under tests/data/sepa).
# The server's folder is crossed by the component's service: what it holds that names accounts and bases
# (the server's log, the bases' files) is the owner's alone.
demo_verifier_droits_serveur() {
    local f mode
    for f in "$server_dir/server.log:600" "$server_dir/data:700"; do
        mode=$(stat -c %a "${f%:*}")
        if [ "$mode" != "${f##*:}" ]; then
            echo "demo: ${f%:*} has mode $mode, not ${f##*:}" >&2
            return 1
        fi
    done
}

demo_verifier_sepa() {
    local f ns
    if ! ls "$data/sepa-visite"/*.SEPA >/dev/null 2>&1; then
        echo "demo: the tour wrote no SEPA file" >&2
        return 1
    fi
    for f in "$data/sepa-visite"/*.SEPA; do
        ns=$(grep -o 'urn:iso:std:iso:20022:tech:xsd:pain\.[0-9.]*[0-9]' "$f" | head -1)
        if ! xmllint --noout --schema "$root/tests/data/sepa/${ns##*:}.xsd" "$f"; then
            echo "demo: $f does not follow its schema" >&2
            return 1
        fi
    done
}

# The tour backed the first dossier up, restored it under the second one's code and extracted a CSV:
# both dossiers' payroll and DSN bases must now hold the same number of rows in every table.
demo_verifier_sauvegarde() {
    local dossier=$data/sauvegarde-visite source cible base t n1 n2 ecarts=0
    if ! read -r source cible <"$dossier/restauration" 2>/dev/null; then
        echo "demo: the tour made no backup and restore" >&2
        return 1
    fi
    for base in paie dsn; do
        local tables
        tables=$(mariadb --no-defaults --socket="$sock" -u"$(mariadb_admin_user)" -N -B -e \
            "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '${base}_${source}'")
        for t in $tables; do
            # The restore leaves its lock setting, cleared, in the dossier it restored.
            local sauf=""
            [ "$t" = param_dossier ] && sauf=" WHERE PD_CLE <> 'BLOQUE_ACCES_RESTAU'"
            n1=$(mariadb --no-defaults --socket="$sock" -u"$(mariadb_admin_user)" -N -B -e \
                "SELECT COUNT(*) FROM \`${base}_${source}\`.\`$t\`$sauf")
            n2=$(mariadb --no-defaults --socket="$sock" -u"$(mariadb_admin_user)" -N -B -e \
                "SELECT COUNT(*) FROM \`${base}_${cible}\`.\`$t\`$sauf" 2>/dev/null || echo absent)
            if [ "$n1" != "$n2" ]; then
                echo "demo: ${base}_${cible}.$t holds $n2 rows, ${base}_${source}.$t $n1" >&2
                ecarts=$((ecarts + 1))
            fi
        done
    done
    [ "$ecarts" -eq 0 ] || return 1
    if [ "$(wc -l <"$dossier/extraction_ExportQELPaie.csv")" -lt 2 ]; then
        echo "demo: the extraction's CSV holds no row" >&2
        return 1
    fi
    echo "demo: dossier $source restored as $cible, every table's rows alike; extraction of $(($(wc -l <"$dossier/extraction_ExportQELPaie.csv") - 1)) rows"
}

demo_print_signin() {
    local ligne code nom prenom mdp
    echo "demo: sign in as one of (collaborator / password):"
    for ligne in "${collaborateurs[@]}"; do
        IFS='|' read -r code nom prenom mdp <<<"$ligne"
        echo "        $code / $mdp   ($prenom $nom)"
    done
    echo "      server $(adresse), base $base_client, cabinet $cabinet"
}

# The client component's service (qel_veyclient_service), which alone reads the system account, the
# collaborators' passwords and the documents' key; the supervisor talks to it through its socket.
# Run as root, the demo gives it its own system account, qelclient, and copies of those files that
# are that account's own (0600): the supervisor's process then holds none of them. Otherwise it runs
# beside the supervisor under the same account, where it protects nothing. Stopped with the demo
# (finish kills the pids).
service_compte=qelclient
demo_service_propre() {
    local prog=$build/suite/client/qel_veyclient_service
    [ "$(id -u)" -eq 0 ] || return 1
    if ! getent passwd "$service_compte" >/dev/null; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$service_compte" ||
            return 1
    fi
    # Its programs and the common folder's structure files must be open to it.
    setpriv --reuid="$service_compte" --regid="$service_compte" --clear-groups -- \
        sh -c 'test -x "$1" && test -r "$2" && test -r "$3"' _ "$prog" \
        "$build/VeyClientCOM/libQELVeyClientCOM.so" "$root/common/base/DB_QELVEYCLIENT.STRUCT"
}

demo_service_start() {
    local i prog=$build/suite/client/qel_veyclient_service lanceur=()
    local env_service=(QEL_VEYCLIENT_CONFIG="$QEL_VEYCLIENT_CONFIG" QEL_VEYCLIENT_CLE="$QEL_VEYCLIENT_CLE")
    [ -n "${QEL_VEYCLIENT_GED:-}" ] && env_service+=(QEL_VEYCLIENT_GED="$QEL_VEYCLIENT_GED")
    # The state folder is kept from one start to the next: its restore journal lets the service drop
    # what a restore cut short left on the server. Only the copies of the account's files are renewed.
    rm -rf "$service_dir/etc" "$service_sock"
    mkdir -p "$service_dir"
    chmod 700 "$service_dir"
    if demo_service_propre; then
        local etc=$service_dir/etc f
        mkdir -p "$etc" "$service_dir/home" "$service_dir/echange"
        for f in QELVeyClient.conf QELVeyClient.comptes QELVeyClient.cle; do
            [ -f "$config/$f" ] && install -m 0600 -o "$service_compte" -g "$service_compte" "$config/$f" "$etc/$f"
        done
        chown -R "$service_compte:$service_compte" "$service_dir"
        [ -n "${QEL_VEYCLIENT_GED:-}" ] && [ -d "$QEL_VEYCLIENT_GED" ] &&
            chown -R "$service_compte:$service_compte" "$QEL_VEYCLIENT_GED"
        chmod 711 "$data"
        # The service reaches the server through its socket, in the server's folder (crossed, never listed).
        chmod 711 "$server_dir"
        env_service=(QEL_VEYCLIENT_CONFIG="$etc/QELVeyClient.conf" QEL_VEYCLIENT_CLE="$etc/QELVeyClient.cle"
            HOME="$service_dir/home" QEL_VEYCLIENT_ECHANGE="$service_dir/echange")
        [ -n "${QEL_VEYCLIENT_GED:-}" ] && env_service+=(QEL_VEYCLIENT_GED="$QEL_VEYCLIENT_GED")
        lanceur=(setpriv --reuid="$service_compte" --regid="$service_compte" --clear-groups --)
        echo "demo: the client component's service runs as the system user $service_compte; the supervisor (as $(id -un)) holds no copy of its files"
    else
        echo "demo: the client component's service runs as $(id -un), beside the supervisor: here it protects nothing (run the demo as root to give it an account of its own; a real installation: suite/client/README.md)"
    fi
    # The service writes its log itself, 0600 from its creation, in its own folder; only what it says
    # before it opens it (a wrong option) goes to the shell's file beside it.
    env -u QEL_VEYCLIENT_SERVICE "${env_service[@]}" "${lanceur[@]}" "$prog" --socket "$service_sock" \
        --etat "$service_dir" --journal "$service_dir/service.log" 2>>"$service_dir/demarrage.log" &
    pids+=($!)
    for i in $(seq 1 240); do
        [ -S "$service_sock" ] && break
        kill -0 "${pids[-1]}" 2>/dev/null || break
        sleep 0.25
    done
    if [ ! -S "$service_sock" ]; then
        echo "demo: the client component's service did not start" >&2
        tail -20 "$service_dir/demarrage.log" "$service_dir/service.log" >&2 || true
        return 1
    fi
    echo "demo: client component's service on $service_sock (log $service_dir/service.log)"
}

# The supervisor signed in as the first collaborator, or as the one $collaborateur names (scripts/demo
# --as CODE); the password through standard input. $programme names the program: the supervisor itself,
# or one of the developers' scripted runs of it (tools/visite: qel_visite for the smoke's tour,
# qel_parcours for the journey).
superviseur() {
    local code mdp ligne choisi=${collaborateurs[0]}
    if [ -n "${collaborateur:-}" ]; then
        choisi=
        for ligne in "${collaborateurs[@]}"; do
            [ "${ligne%%|*}" = "${collaborateur^^}" ] && choisi=$ligne
        done
        if [ -z "$choisi" ]; then
            echo "demo: no demo collaborator $collaborateur (ALICE, BRUNO or CLARA)" >&2
            return 2
        fi
    fi
    IFS='|' read -r code _ _ mdp <<<"$choisi"
    printf '%s\n' "$mdp" | QEL_VEYCLIENT_SERVICE=$service_sock "$build/${programme:-QELPaieSuperviseur}" "COLLAB=$code" MDP=- \
        "SERVEUR=$(adresse)" "BASE=$base_client" "CABINET=$cabinet" \
        "FICHIER_CONFIG=$config/QELPaieSuperviseur.Config" "$@"
}

# The template engine's demo set, written with qel_modele from its descriptions: a one-page letter and
# a banded list with two break levels, printed to PDF over a small SQLite base, each with a picture of
# its first page among the screenshots.
demo_modeles() {
    local dossier=$data/modeles m
    rm -rf "$dossier"
    mkdir -p "$dossier"
    cp "$root/tools/modele/demo/logo.png" "$dossier/"
    sqlite3 "$dossier/demo.db" <"$root/tools/modele/demo/donnees.sql"
    for m in lettre liste; do
        "$build/tools/modele/qel_modele" ecrire "$root/tools/modele/demo/$m.txt" "$dossier/$m.mqt"
        "$build/tools/modele/qel_modele" imprimer "$dossier/$m.mqt" "$dossier/$m.pdf" \
            --base "$dossier/demo.db" --image "$shots/modele-$m.png"
    done
    # The payslip template the tour opens in the designer.
    "$build/tools/modele/qel_modele" ecrire "$root/tools/modele/demo/bulletin.txt" "$dossier/bulletin.mqt"
    if ! pdftotext "$dossier/lettre.pdf" - | grep -q "Claire Martin" ||
        ! pdftotext "$dossier/liste.pdf" - | grep -q "Total du service"; then
        echo "demo: the demo templates did not print their data" >&2
        return 1
    fi
}

# The installation's payslip template, written with qel_modele into the templates folder, where the
# payslips find it as "Bulletin.mqt"; the page templates of the leaving documents, of the
# re-employment letter and of the contracts and annexes ("CMT.mqt") beside it, with the standard rich-text
# models they show.
demo_modele_bulletin() {
    mkdir -p "$data/etats"
    "$build/tools/modele/qel_modele" ecrire "$root/tools/modele/demo/bulletin.txt" "$data/etats/Bulletin.mqt"
    "$build/tools/modele/qel_modele" ecrire "$root/tools/modele/demo/certificat.txt" \
        "$data/etats/Certificat_Travail.mqt"
    "$build/tools/modele/qel_modele" ecrire "$root/tools/modele/demo/solde.txt" \
        "$data/etats/RECU_SOLDE_TOUT_COMPTE.mqt"
    "$build/tools/modele/qel_modele" ecrire "$root/tools/modele/demo/reprise.txt" "$data/etats/Courrier_Reprise.MQT"
    "$build/tools/modele/qel_modele" ecrire "$root/tools/modele/demo/cmt.txt" "$data/etats/CMT.mqt"
    cp "$root"/tools/modele/demo/modeles/*.cmt "$data/etats/"
}

# The payslip the tour wrote: the employee's name, the period, the gross and the net in its text; the
# leaving document it wrote: no merge code left unfilled.
demo_verifier_bulletin() {
    local texte
    if ! ls "$shots"/*-bulletins-*.png >/dev/null 2>&1; then
        echo "demo: no payslip preview among the screenshots in $shots" >&2
        return 1
    fi
    # The payslips' output choice, opened from their preview.
    if ! ls "$shots"/*-bulletins-sortie-FormChoixImpression*.png >/dev/null 2>&1; then
        echo "demo: no output choice of the payslip preview among the screenshots in $shots" >&2
        return 1
    fi
    texte=$(pdftotext -layout "$shots/bulletin.pdf" - 2>/dev/null) || {
        echo "demo: no payslip PDF written by the tour ($shots/bulletin.pdf)" >&2
        return 1
    }
    if ! grep -qE '[0-9]{2}/[0-9]{2}/[0-9]{4} au [0-9]{2}/[0-9]{2}/[0-9]{4}' <<<"$texte" ||
        ! grep -q "Salaire brut" <<<"$texte" || ! grep -q "NET A PAYER" <<<"$texte" ||
        ! grep -qE '[A-Z]{3,} [A-Z][a-zé]+' <<<"$texte"; then
        echo "demo: the payslip PDF lacks the name, the period, the gross or the net" >&2
        return 1
    fi
    # The leaver's certificate the tour wrote: every merge code filled from the demo data.
    texte=$(pdftotext -layout "$shots/document-sortie.pdf" - 2>/dev/null) || {
        echo "demo: no leaving document PDF written by the tour ($shots/document-sortie.pdf)" >&2
        return 1
    }
    if grep -qE '(TEXTE|MONTANT);' <<<"$texte"; then
        echo "demo: the leaving document prints merge codes the demo data leave empty:" >&2
        grep -E '(TEXTE|MONTANT);' <<<"$texte" >&2
        return 1
    fi
}

# The employment contract the tour wrote: its title and its merged values, no data code left unfilled.
demo_verifier_contrat() {
    local texte
    texte=$(pdftotext "$shots/contrat.pdf" - 2>/dev/null) || {
        echo "demo: no employment contract PDF written by the tour ($shots/contrat.pdf)" >&2
        return 1
    }
    if ! grep -q "CONTRAT DE TRAVAIL" <<<"$texte" || grep -q "TEXTE;\|MONTANT;" <<<"$texte" ||
        ! grep -qE '[0-9]{2}/[0-9]{2}/[0-9]{4}' <<<"$texte" || ! grep -q "euros" <<<"$texte"; then
        echo "demo: the employment contract PDF lacks its title or its merged values" >&2
        return 1
    fi
}

# The journey (tools/visite/Parcours.h, program qel_parcours) on the fresh installation, after one pass of the production stand-in, as
# the running demo has it: the supervisor signed in, the stand-in running beside it (its next pass far
# off, so that the figures stay still), every step's faults on the error output, the pictures of the
# failing steps and the log in $shots. When the program has ended, the stand-ins stop with it: none of
# this installation's is left running.
demo_journey() {
    local status=0 debut=$SECONDS
    rm -rf "$shots"
    mkdir -p "$shots/sauvegarde" "$shots/fichiers"
    shots=$(cd "$shots" && pwd)
    production >"$shots/production.log" 2>&1 || true
    production --fond --boucle 3600
    # The stand-in's pass over the dossiers named, which the journey runs when it has asked for the work
    # of the month after a close (the background stand-in's next pass is an hour away).
    local commande
    production_commande
    {
        printf '#!/usr/bin/env bash\nexec'
        printf ' %q' "${commande[@]}"
        printf ' "$@"\n'
    } >"$data/passe-production"
    chmod 700 "$data/passe-production"
    {
        # The files the reports write where their dialogs propose (the working folder, or the desktop,
        # which is the home folder here) stay in the journey's folder: a file left in the real home
        # would make the next run's export ask whether to replace it.
        mkdir -p "$shots/fichiers/maison"
        (cd "$shots/fichiers" &&
            HOME=$shots/fichiers/maison QEL_CAPTURE=$shots QEL_PARCOURS_SAUVEGARDE=$shots/sauvegarde QEL_PARCOURS_PRODUCTION=$data/passe-production \
                programme=qel_parcours superviseur 2>&1) || status=$?
        echo "$status" >"$shots/statut"
    } | tee "$shots/parcours.log"
    status=$(cat "$shots/statut")
    local echecs restes
    echecs=$(grep -c "^Échec de l'étape" "$shots/parcours.log" || true)
    demo_arreter_fond
    restes=$(pgrep -f -- "--sortie $data/dsn" || true)
    echo "journey: $((SECONDS - debut)) s, log in $shots/parcours.log"
    if [ "$asan" = 1 ]; then
        # A memory error in a process the journey does not wait on (the component's service, a stand-in)
        # ends that process only: its report in any log of the installation fails the run.
        local rapports
        rapports=$(grep -rlI "ERROR: AddressSanitizer" "$data" "$shots" 2>/dev/null | grep -v "^$shots/asan-" || true)
        if [ -n "$rapports" ]; then
            local f
            for f in $rapports; do
                [ "${f#"$shots"/}" = "$f" ] && cp "$f" "$shots/asan-$(basename "$f")"
                echo "journey: FAILED, AddressSanitizer report in $f"
            done
            return 1
        fi
    fi
    if [ -n "$restes" ]; then
        echo "journey: FAILED, the production stand-in still runs after the program ended (pid $restes)"
        kill $restes 2>/dev/null || true
        return 1
    fi
    if [ "$status" -ne 0 ] || [ "$echecs" -ne 0 ]; then
        echo "journey: FAILED (status $status, $echecs failing step(s))"
        return 1
    fi
    echo "journey: every step passed"
}

# The stand-ins started in the background, stopped and waited for.
demo_arreter_fond() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
}

demo_run() {
    demo_print_signin
    calcul
    demo_service_start
    demo_modele_bulletin
    if [ "$mode" = journey ]; then
        demo_journey
        return
    fi
    if [ "$mode" = smoke ]; then
        rm -rf "$shots"
        mkdir -p "$shots"
        local status=0
        rm -rf "$data/sepa-visite" "$data/sauvegarde-visite"
        mkdir -p "$data/sauvegarde-visite"
        # The demo templates' prints first: the tour shows them in the preview.
        demo_modeles
        QEL_CAPTURE=$shots QEL_VISITE_IMPORT_DSN=$import_dsn/$dossier_import QEL_VISITE_SEPA=$data/sepa-visite \
            QEL_VISITE_SAUVEGARDE=$data/sauvegarde-visite QEL_VISITE_MODELES=$data/modeles QEL_VISITE_BULLETINS=1 \
            programme=qel_visite superviseur || status=$?
        if [ $status -ne 0 ]; then
            echo "demo: the supervisor ended with status $status" >&2
            return $status
        fi
        if ! ls "$shots"/*.png >/dev/null 2>&1; then
            echo "demo: no screenshot in $shots" >&2
            return 1
        fi
        # The preview monitor, its output-choice dialog and the stamp settings were pictured.
        if ! ls "$shots"/*-apercu-FormPrev*.png >/dev/null 2>&1 ||
            ! ls "$shots"/*-apercu-choix-FormChoixImpression*.png >/dev/null 2>&1 ||
            ! ls "$shots"/*-apercu-filigranes-FormParamTampon*.png >/dev/null 2>&1; then
            echo "demo: no preview monitor, output-choice dialog or stamp settings among the screenshots in $shots" >&2
            return 1
        fi
        # The seeded dossiers hold calculated declarations: the tour must have shown one in its window.
        if ! ls "$shots"/*-declaration-FenetreDsn_*.png >/dev/null 2>&1; then
            echo "demo: no declaration window among the screenshots in $shots" >&2
            return 1
        fi
        # The designer opened the demo payslip, moved an element, saved it under a new name and reloaded it.
        if ! ls "$shots"/*-editeur-modele-FormEdition.png >/dev/null 2>&1 ||
            [ ! -s "$data/modeles/bulletin-modifie.mqt" ]; then
            echo "demo: no template designer among the screenshots in $shots, or no template it saved" >&2
            return 1
        fi
        # The designer's search-and-replace and selection-by-kind assistants.
        if ! ls "$shots"/*-editeur-remplacement-FormAssistantRemplacer.png >/dev/null 2>&1 ||
            ! ls "$shots"/*-editeur-selection-FormAssistantSelection.png >/dev/null 2>&1; then
            echo "demo: no search-and-replace or selection-by-kind assistant among the screenshots in $shots" >&2
            return 1
        fi
        # The fill-in sheet on the demo letter with its amounts as input cells.
        if ! ls "$shots"/*-remplissage-modele-FormModification.png >/dev/null 2>&1; then
            echo "demo: no fill-in sheet among the screenshots in $shots" >&2
            return 1
        fi
        if ! ls "$shots"/*-import-dsn-FormImportDSN.png >/dev/null 2>&1; then
            echo "demo: no DSN import window among the screenshots in $shots" >&2
            return 1
        fi
        # The payroll extraction's "add payslip lines" dialog with its chooser of the dossier's lines.
        if ! ls "$shots"/*-extraction-ligne-bulletin-FormAjoutLigneBulletin.png >/dev/null 2>&1 ||
            ! ls "$shots"/*-extraction-ligne-bulletin-FormChoixEnreg.png >/dev/null 2>&1; then
            echo "demo: no payslip-line dialog or line chooser among the screenshots in $shots" >&2
            return 1
        fi
        demo_verifier_sepa || return 1
        demo_verifier_bulletin || return 1
        demo_verifier_contrat || return 1
        demo_verifier_sauvegarde || return 1
        demo_verifier_droits_serveur || return 1
        echo "demo: smoke passed, screenshots in $shots:"
        ls "$shots"
        return 0
    fi
    production --fond --boucle 10
    echo "demo: production stand-in running (log $data/production.log)"
    superviseur
}
