USE paie_autre;
\! id
DELETE FROM paie_autre.t;
