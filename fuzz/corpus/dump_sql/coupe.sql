/*M!999999\- enable the sandbox mode */ 
-- MariaDB dump 10.19
/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET NAMES utf8mb4 */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;
DROP TABLE IF EXISTS `salarie`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `salarie` (
  `SAL_ID` bigint(20) NOT NULL AUTO_INCREMENT,
  `SAL_NOM` varchar(60) DEFAULT 'a;b',
  `SAL_NET` double DEFAULT NULL,
  `SAL_ENTREE` datetime DEFAULT NULL,
  `SAL_PHOTO` longblob DEFAULT NULL,
  PRIMARY KEY (`SAL_ID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
/*!40101 SET character_set_client = @saved_cs_client */;
LOCK TABLES `salarie` WRITE;
/*!40000 ALTER TABLE `salarie` DISABLE KEYS */;
INSERT INTO `salarie` VALUES
(1,'O\'Neil',1.5e-7,'2024-01-31 10:00:00','\0\Z\n'),
(2,'dit \"non\" `x`',NULL,NULL,NULL);
